/*
 * Sends the records of a parsed LDIF file to the directory one at a time and then brings the open
 * document into line with what changed. ImportRecords takes the records in file order, hands each
 * to ImportRecord, and notes in SChanged the changed names that concern the document. The document
 * is touched only after the loop: entries gone are dropped first, then changed ones are read
 * again. Names are converted to directory text before they are sent, looked up or noted, so these
 * steps work on the same form. Cancelling, a refusal or a lost connection can end the loop early,
 * but the drops and the summary still follow.
 */
#include "session/CLdapSession.h"

#include "doc/CQuorDoc.h"
#include "model/BinaryValue.h"
#include "model/CAttribType.h"
#include "model/CAttribValues.h"
#include "model/CDN.h"
#include "model/Charset.h"
#include "platform/CCharset.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

struct CModListFree {
    // The 1 frees the pointer array along with the modifications in it; with 0 the array itself
    // would leak.
    void operator()(LDAPMod** mods) const { ldap_mods_free(mods, 1); }
};
using CModList = std::unique_ptr<LDAPMod*[], CModListFree>;

// The file's names and text values are UTF-8; the directory's text is in
// its own set.
std::string TextToDirectory(const std::string& text)
{
    return CCharset::ConvertDirectoryText(text, CCharset::utf8, CCharset::GetMode());
}

CAttribValues ToDirectory(const CLdifReader::SAttribute& attribute)
{
    // A photo, a certificate or bytes that are no UTF-8 text go as they are.
    const CAttribType type(attribute.strType);
    CAttribValues values;
    values.m_strType = attribute.strType;
    values.m_values.reserve(attribute.values.size());
    // The test is made for each value, so one attribute can hold converted text beside bytes that
    // are left as they are.
    for (const std::string& value : attribute.values)
        values.m_values.push_back(IsBinaryValue(type, value, CCharset::utf8) ? value : TextToDirectory(value));
    return values;
}

int ModOp(CLdifReader::EModOp op)
{
    switch (op) {
    case CLdifReader::modDelete:
        return LDAP_MOD_DELETE;
    case CLdifReader::modReplace:
        return LDAP_MOD_REPLACE;
    case CLdifReader::modAdd:
        break;
    }
    // An add leaves the switch to end here, so a value outside the enumeration is sent as an add
    // too.
    return LDAP_MOD_ADD;
}

// The name an entry has after a rename, in directory text.
std::string RenamedDN(const std::string& dn, const CLdifReader::SRecord& record)
{
    const std::string rdn = TextToDirectory(record.strNewRDN);
    std::string parent;
    // A new superior that is given but empty leaves parent empty, and the result is the new RDN
    // alone.
    if (record.bNewSuperior) {
        parent = TextToDirectory(record.strNewSuperior);
    } else {
        CDN name;
        if (name.Parse(dn) && name.GetSize() > 1) {
            // The leaf is the last component, so dropping it leaves the parent: cn=A,ou=X,o=Y
            // renamed to cn=B gives cn=B,ou=X,o=Y. A name of one component, or one that does not
            // parse, has no parent to add.
            name.RemoveAt(name.GetSize() - 1);
            parent = name.Format(1);
        }
    }
    return parent.empty() ? rdn : rdn + "," + parent;
}

std::string ProgressLine(int done, std::size_t total)
{
    return "Importing: " + std::to_string(done) + " of " + std::to_string(total) + " records.";
}

// A name that does not parse counts as not held.
bool Holds(const CQuorDoc& doc, const std::string& dn)
{
    CDN name;
    return name.Parse(dn) && doc.FindEntry(name) >= 0;
}

// The entries of the document that an import changed: the last change of
// a name decides whether the document reads it again or drops it. Sets, so
// that a file of many records costs no more per record than a few lookups.
struct SChanged {
    // A name is in at most one of reread and gone. rereadOrder is not trimmed when a name goes, so
    // its names must be checked against reread before use.
    std::unordered_set<std::string> reread;
    std::vector<std::string> rereadOrder;
    std::unordered_set<std::string> gone;

    // The document does not change while records are sent, so the new name of a renamed entry is
    // not found in it yet. Looking in reread as well lets a later record of the same file, such as
    // a modify of that new name, still count.
    bool Concerns(const CQuorDoc& doc, const std::string& dn) const { return Holds(doc, dn) || reread.count(dn); }
    void Reread(const std::string& dn)
    {
        // An entry deleted and then added again by the same file ends up as one to read, not one
        // to drop.
        gone.erase(dn);
        if (reread.insert(dn).second)
            rereadOrder.push_back(dn);
    }
    void Gone(const std::string& dn)
    {
        reread.erase(dn);
        gone.insert(dn);
    }
};

} // namespace

std::string CLdapSession::FormatImportSummary(const SImportTally& tally)
{
    return "Imported: " + std::to_string(tally.nAdded) + " added, " + std::to_string(tally.nModified) +
           " modified, " + std::to_string(tally.nDeleted) + " deleted, " + std::to_string(tally.nRenamed) +
           " renamed, " + std::to_string(tally.nRefused) + " refused.";
}

// Builds the change list, sends the one request that fits the kind of record, and waits for its
// answer. A request that cannot be sent and one the server rejects both end as importRefused; only
// a cancelled wait is told apart.
CLdapSession::EImportOutcome CLdapSession::ImportRecord(const CLdifReader::SRecord& record)
{
    const std::string dn = TextToDirectory(record.strDN);
    std::vector<CAttribValues> attributes;
    std::vector<SModification> changes;
    if (record.kind == CLdifReader::kindModify) {
        // changes keeps pointers into attributes, so the full size is reserved first; a
        // reallocation during the loop would leave the earlier pointers dangling.
        attributes.reserve(record.modifications.size());
        for (const CLdifReader::SModification& modification : record.modifications) {
            attributes.push_back(ToDirectory(modification.attribute));
            changes.push_back({ModOp(modification.op), &attributes.back()});
        }
    } else {
        // The same reserve rule holds here. Delete and rename records pass through this branch
        // too, but their requests do not use the list.
        attributes.reserve(record.attributes.size());
        for (const CLdifReader::SAttribute& attribute : record.attributes) {
            attributes.push_back(ToDirectory(attribute));
            changes.push_back({LDAP_MOD_ADD, &attributes.back()});
        }
    }

    ForgetLastResult();
    int msgid = -1;
    // Without a connection this value stands, and the record takes the path of a refusal without a
    // call on a null handle.
    int rc = LDAP_SERVER_DOWN;
    if (m_ld) {
        switch (record.kind) {
        case CLdifReader::kindContent:
        case CLdifReader::kindAdd: {
            // The list is needed only while the call encodes the request, so it may be freed at
            // the end of the case, before the answer arrives.
            const CModList mods(BuildModList(changes));
            rc = ldap_add_ext(m_ld.get(), dn.c_str(), mods.get(), nullptr, nullptr, &msgid);
            break;
        }
        case CLdifReader::kindModify: {
            const CModList mods(BuildModList(changes));
            rc = ldap_modify_ext(m_ld.get(), dn.c_str(), mods.get(), nullptr, nullptr, &msgid);
            break;
        }
        case CLdifReader::kindDelete:
            rc = ldap_delete_ext(m_ld.get(), dn.c_str(), nullptr, nullptr, &msgid);
            break;
        case CLdifReader::kindRename: {
            const std::string newRDN = TextToDirectory(record.strNewRDN);
            const std::string newSuperior = TextToDirectory(record.strNewSuperior);
            // A null superior leaves the entry under its present parent, while an empty string is
            // passed on as a name of its own; hence the flag decides and not the text.
            rc = ldap_rename(m_ld.get(), dn.c_str(), newRDN.c_str(),
                             record.bNewSuperior ? newSuperior.c_str() : nullptr, record.bDeleteOldRDN ? 1 : 0,
                             nullptr, nullptr, &msgid);
            break;
        }
        }
    }
    const std::string where = T61ToAnsi(dn) + " (line " + std::to_string(record.nLine) + ")";
    if (rc == LDAP_SUCCESS) {
        m_nPolls = 0;
        CLdapResult result;
        if (WaitForResult(msgid, result) == LDAP_USER_CANCELLED) {
            AddMessage("Import cancelled: the request for " + where +
                       " was abandoned; the server may have carried it out.");
            return importCancelled;
        }
        // rc told only that the request was sent; whether the server carried it out is known from
        // this result.
        if (ConvertResult(result.Get()) == LDAP_SUCCESS)
            return importTaken;
    }
    AddMessage("Refused: " + where);
    ReportError();
    return importRefused;
}

CLdapSession::SImportTally CLdapSession::ImportRecords(const CLdifReader& file, bool bStopAtRefusal)
{
    const std::vector<CLdifReader::SRecord>& records = file.GetRecords();
    SImportTally tally;
    // What the document must learn afterwards: entries to read again, and
    // entries gone (deleted, or renamed away).
    SChanged changed;
    // This first line is the one that later progress lines are written over.
    AddMessage(ProgressLine(0, records.size()));
    for (const CLdifReader::SRecord& record : records) {
        if (m_bCancel) {
            AddMessage("Import cancelled.");
            tally.bCancelled = true;
            break;
        }
        const EImportOutcome outcome = ImportRecord(record);
        if (outcome == importCancelled) {
            tally.bCancelled = true;
            break;
        }
        // Taken and refused records both count as done; a record whose wait was cancelled does
        // not.
        ++tally.nDone;
        m_nReceived = tally.nDone;
        if (outcome == importRefused) {
            ++tally.nRefused;
            // With no handle every further record would be refused as well, so the loop ends even
            // if refusals are to be passed over.
            if (bStopAtRefusal || !m_ld) {
                if (!m_ld)
                    AddMessage("The connection is lost; nothing more is sent.");
                break;
            }
            // The refusal's messages now come last, so progress goes on in a new line and does not
            // overwrite them.
            AddMessage(ProgressLine(tally.nDone, records.size()));
            continue;
        }
        const std::string dn = TextToDirectory(record.strDN);
        switch (record.kind) {
        case CLdifReader::kindContent:
        case CLdifReader::kindAdd:
        case CLdifReader::kindModify:
            // A content record is sent as an add and counted as one.
            ++(record.kind == CLdifReader::kindModify ? tally.nModified : tally.nAdded);
            if (changed.Concerns(*m_pDoc, dn))
                changed.Reread(dn);
            break;
        case CLdifReader::kindDelete:
            ++tally.nDeleted;
            if (changed.Concerns(*m_pDoc, dn))
                changed.Gone(dn);
            break;
        case CLdifReader::kindRename:
            ++tally.nRenamed;
            if (changed.Concerns(*m_pDoc, dn)) {
                // The order matters: if the new name has the same text as the old one, the Reread
                // that follows takes it out of gone again.
                changed.Gone(dn);
                changed.Reread(RenamedDN(dn, record));
            }
            break;
        }
        ReplaceLastMessage(ProgressLine(tally.nDone, records.size()));
    }
    // With 10 records and a stop at the fourth, nDone is 4 and 6 are reported as not sent. A
    // refusal of the very last record leaves nothing unsent and is no stop.
    tally.bStopped = tally.nDone < static_cast<int>(records.size());
    if (tally.bStopped && !tally.bCancelled)
        AddMessage("Import stopped at the refused record: " +
                   std::to_string(records.size() - static_cast<std::size_t>(tally.nDone)) + " of " +
                   std::to_string(records.size()) + " records not sent.");

    // The document's own copies follow the directory; an entry it does not
    // hold stays out of it.
    for (const std::string& dn : changed.gone) {
        CDN name;
        if (!name.Parse(dn))
            continue;
        // A name in gone need not be in the document: a file may rename an entry and then delete
        // it under its new name. The index is looked up afresh each time because removals shift
        // it.
        if (const int index = m_pDoc->FindEntry(name); index >= 0) {
            // The removal works on the selected entry, so the row must be selected first.
            m_pDoc->SelectRow(m_pDoc->RowOfEntry(index));
            m_pDoc->RemoveSelectedEntry(true);
        }
    }
    if (!changed.reread.empty()) {
        // Reading back needs a working connection and further requests, so after a cancel these
        // entries keep their old contents in the document.
        if (tally.bCancelled || !m_ld) {
            AddMessage("The entries of the document that the import changed were not read back.");
        } else {
            AddMessage("Reading back the entries of the document that the import changed.");
            for (const std::string& dn : changed.rereadOrder) {
                // Skips names that a later record deleted or renamed away.
                if (changed.reread.count(dn))
                    ReadEntry(dn);
            }
        }
    }
    AddMessage(FormatImportSummary(tally));
    return tally;
}
