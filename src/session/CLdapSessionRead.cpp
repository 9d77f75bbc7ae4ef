#include "session/CLdapSession.h"

#include "doc/CQuorDoc.h"
#include "model/CAttribValues.h"
#include "model/CDN.h"
#include "model/CEntry.h"
#include "model/Charset.h"
#include "platform/StringCompare.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kAnyObject = "ObjectClass=*";
// The name-problem class of result codes runs from LDAP_NO_SUCH_OBJECT to 47.
constexpr int kLastNameProblem = 47;
// The code of a base lookup that returned several entries; like every
// non-zero code it ends the resolution.
constexpr int kMoreThanOneMatch = -1;
constexpr const char* kNoName = "Skipped an entry with an empty name.";

bool IsNameProblem(int code)
{
    return code >= LDAP_NO_SUCH_OBJECT && code <= kLastNameProblem;
}

// The running count of a Browse, written over line.
void FormatAddedLine(std::string& line, int added, int replaced)
{
    line.assign("Added ");
    line += std::to_string(added);
    line += " entries";
    if (replaced != 0) {
        line += ", replaced ";
        line += std::to_string(replaced);
        line += " entries";
    }
    line += '.';
}

} // namespace

int CLdapSession::CountDNComponents(const std::string& dn)
{
    if (dn.empty())
        return 0;
    int count = 1;
    bool bInQuotes = false;
    for (std::size_t i = 0; i < dn.size(); ++i) {
        const char ch = dn[i];
        if (ch == '\\')
            ++i;
        else if (ch == '"')
            bInQuotes = !bInQuotes;
        else if (ch == ',' && !bInQuotes)
            ++count;
    }
    return count;
}

bool CLdapSession::HasRDN(const std::string& dn)
{
    CDN name;
    name.Parse(dn);
    return name.GetSize() > 0;
}

void CLdapSession::TakeNamedDN(LDAPMessage* entry, std::vector<std::string>& dns)
{
    std::string dn = TakeDN(entry);
    if (HasRDN(dn))
        dns.push_back(std::move(dn));
    else
        AddMessage(kNoName);
}

std::vector<std::string> CLdapSession::TakeNamedDNs(LDAPMessage* result)
{
    std::vector<std::string> dns;
    for (LDAPMessage* e = ldap_first_entry(m_ld.get(), result); e; e = ldap_next_entry(m_ld.get(), e))
        TakeNamedDN(e, dns);
    return dns;
}

// ---------------------------------------------------------------- name lookup

void CLdapSession::LookUpDN(CDN& name, int& code, bool& bAborted, int& count, int& level, std::string& base,
                            SAliasPath& path, bool bFromAlias)
{
    code = LDAP_SUCCESS;
    bAborted = false;
    count = 0;
    path.bBaseUnread = false;
    SetDeref(LDAP_DEREF_NEVER);

    CLdapResult result;
    bool bAlias = bFromAlias;
    while (true) {
        if (!bAlias) {
            const std::string dn = name.Format(1);
            if (SearchAndWait(dn, LDAP_SCOPE_BASE, kAnyObject, m_objectclassList, 0, result) ==
                LDAP_USER_CANCELLED) {
                AddMessage("Search aborted.");
                bAborted = true;
                return;
            }
            code = ConvertResult(result.Get());
            if (code != LDAP_SUCCESS && IsNameProblem(GetErrorNumber())) {
                const bool bMatched = TakeMatchedPart(name, level, base);
                // A partial match; the matched part may still be an alias
                // (see SAliasPath), which the level search below it tells.
                if (code != LDAP_ALIAS_DEREF_PROBLEM) {
                    path.bBaseUnread = bMatched;
                    code = LDAP_SUCCESS;
                    return;
                }
                bAlias = true;
            }
        }
        bool bDereferenced = false;
        if (bAlias) {
            bAlias = false;
            if (!TakeAliasStep(path.followed, base)) {
                code = LDAP_ALIAS_DEREF_PROBLEM;
                return;
            }
            const EAliasStep step = FollowAlias(name, level, base, code, bAborted, result);
            if (bAborted || step == aliasRefused)
                return;
            bDereferenced = step == aliasFollowed;
        }
        if (code != LDAP_SUCCESS) {
            ReportError();
            return;
        }
        if (!bDereferenced)
            break;
    }

    const std::vector<std::string> found = TakeNamedDNs(result.Get());
    if (found.size() > 1) {
        AddMessage("More than one match?");
        code = kMoreThanOneMatch;
    } else if (found.size() == 1) {
        base = found.front();
        AddMessage("Found: " + T61ToAnsi(base));
        level = CountDNComponents(base);
        name.Parse(base);
        count = 1;
    }
}

bool CLdapSession::TakeMatchedPart(CDN& name, int& level, std::string& base)
{
    // The library gives no matched DN for an empty one; both mean that the
    // server matched nothing of the name.
    char* matched = nullptr;
    ldap_get_option(m_ld.get(), LDAP_OPT_MATCHED_DN, &matched);
    const std::string matchedDN = matched ? matched : "";
    ldap_memfree(matched);
    const int n = CountDNComponents(matchedDN);
    if (level < n) {
        level = n;
        base = matchedDN;
        name.ReplaceLeading(level, base);
    }
    return n > 0;
}

bool CLdapSession::IsSameName(const std::string& a, const std::string& b)
{
    CDN first;
    CDN second;
    first.Parse(a);
    second.Parse(b);
    return CompareNoCase(first.Format(1), second.Format(1)) == 0;
}

bool CLdapSession::TakeAliasStep(std::vector<std::string>& aliases, const std::string& alias)
{
    // Each step must lead somewhere new, and a name holds few aliases.
    const bool bSeen = std::any_of(aliases.begin(), aliases.end(),
                                   [&alias](const std::string& seen) { return IsSameName(seen, alias); });
    if (bSeen || aliases.size() >= kMaxAliasSteps) {
        ReportAliasProblem(alias);
        return false;
    }
    aliases.push_back(alias);
    return true;
}

void CLdapSession::ReportAliasProblem(const std::string& alias)
{
    m_bFailed = true;
    AddMessage("Error: The alias " + T61ToAnsi(alias) + " cannot be dereferenced by this server.");
}

bool CLdapSession::IsAliasEntry(const std::string& dn, bool& bAborted)
{
    // Without dereferencing, the base is the alias entry itself.
    SetDeref(LDAP_DEREF_NEVER);
    CLdapResult result;
    if (SearchAndWait(dn, LDAP_SCOPE_BASE, kAnyObject, m_objectclassList, 0, result) == LDAP_USER_CANCELLED) {
        AddMessage("Search aborted.");
        bAborted = true;
        return false;
    }
    if (ConvertResult(result.Get()) != LDAP_SUCCESS)
        return false;
    LDAPMessage* found = ldap_first_entry(m_ld.get(), result.Get());
    if (!found)
        return false;
    CEntry entry;
    ReadAttributes(entry, m_ld.get(), found);
    const CAttribValues* classes = entry.FindAttribute("objectClass");
    return classes && std::any_of(classes->m_values.begin(), classes->m_values.end(),
                                  [](const std::string& value) { return CompareNoCase(value, "alias") == 0; });
}

CLdapSession::EAliasStep CLdapSession::FollowAlias(CDN& name, int level, std::string& base, int& code,
                                                   bool& bAborted, CLdapResult& result)
{
    AddMessage("Dereferencing: " + T61ToAnsi(base));
    SetDeref(LDAP_DEREF_FINDING);
    const int rc = SearchAndWait(base, LDAP_SCOPE_BASE, kAnyObject, m_objectclassList, 0, result);
    SetDeref(LDAP_DEREF_NEVER);
    if (rc == LDAP_USER_CANCELLED) {
        AddMessage("Search aborted.");
        bAborted = true;
        return aliasNotFollowed;
    }
    code = ConvertResult(result.Get());
    LDAPMessage* target = code == LDAP_SUCCESS ? ldap_first_entry(m_ld.get(), result.Get()) : nullptr;
    if (!target)
        return aliasNotFollowed;
    // A target without a name is not taken; the lookup skips it with the result.
    std::string targetDN = TakeDN(target);
    if (!HasRDN(targetDN))
        return aliasNotFollowed;
    // A server that does not dereference answers with the alias itself.
    if (IsSameName(targetDN, base)) {
        ReportAliasProblem(base);
        code = LDAP_ALIAS_DEREF_PROBLEM;
        return aliasRefused;
    }
    base = std::move(targetDN);
    name.ReplaceLeading(level, base);
    AddMessage("Dereferenced to: " + T61ToAnsi(base));
    return aliasFollowed;
}

// ---------------------------------------------------------------- retrieval

bool CLdapSession::SearchBaseEntry(const std::string& dn, CLdapResult& result)
{
    SetDeref(LDAP_DEREF_NEVER);
    if (SearchAndWait(dn, LDAP_SCOPE_BASE, kAnyObject, ReadAttributeList(), 0, result) == LDAP_USER_CANCELLED) {
        AddMessage("Search aborted.");
        return false;
    }
    if (ConvertResult(result.Get()) != LDAP_SUCCESS) {
        ReportError();
        return false;
    }
    return true;
}

bool CLdapSession::RetrieveAttributes(CEntry& entry)
{
    CLdapResult result;
    if (!SearchBaseEntry(entry.m_dn.Format(1), result))
        return false;
    const int entries = ldap_count_entries(m_ld.get(), result.Get());
    if (entries == 0)
        AddMessage("No match while getting attributes?");
    else if (entries > 1)
        AddMessage("More than one match while getting attributes?");
    else
        ReadAttributes(entry, m_ld.get(), ldap_first_entry(m_ld.get(), result.Get()));
    return entries == 1;
}

void CLdapSession::ReadAttributes(CEntry& entry, LDAP* ld, LDAPMessage* result)
{
    BerElement* raw = nullptr;
    berval dn{};
    const int rc = ldap_get_dn_ber(ld, result, &raw, &dn);
    const CBerHolder ber(raw);
    if (rc == LDAP_SUCCESS)
        ReadAttributesAfterName(entry, ld, result, ber.get());
}

void CLdapSession::ReadAttributesAfterName(CEntry& entry, LDAP* ld, LDAPMessage* result, BerElement* ber)
{
    // Each attribute comes with its values in one step; the values point
    // into the result message, so only their array is allocated (and freed
    // by the holder).
    berval type{};
    berval* values = nullptr;
    while (ldap_get_attribute_ber(ld, result, ber, &type, &values) == LDAP_SUCCESS && type.bv_val) {
        const CValuesHolder held(values);
        // A type with a zero byte in it does not decode, as the library's own
        // listing of the attributes has it: the list ends there. An attribute
        // without a type names nothing the entry could show.
        if (std::memchr(type.bv_val, '\0', type.bv_len))
            break;
        if (type.bv_len == 0)
            continue;
        CAttribValues& attribute = entry.m_attributes.emplace_back();
        attribute.m_strType = std::string(type.bv_val, type.bv_len);
        std::size_t count = 0;
        while (values && values[count].bv_val)
            ++count;
        attribute.m_values.reserve(count);
        // Every byte of a value is kept: a photo holds zero bytes.
        for (std::size_t i = 0; i < count; ++i)
            attribute.m_values.emplace_back(values[i].bv_val, values[i].bv_len);
    }
    // The entry keeps its attributes for as long as the document does.
    entry.m_attributes.shrink_to_fit();
}

CLdapSession::EStored CLdapSession::StoreEntry(LDAPMessage* result, bool bNotify)
{
    auto entry = std::make_unique<CEntry>();
    // The name and the attributes are read in one pass over the entry.
    BerElement* raw = nullptr;
    berval dn{};
    const int rc = ldap_get_dn_ber(m_ld.get(), result, &raw, &dn);
    const CBerHolder ber(raw);
    if (rc == LDAP_SUCCESS)
        entry->m_dn.Parse(std::string(dn.bv_val, strnlen(dn.bv_val, dn.bv_len)));
    if (!CQuorDoc::HasName(*entry)) {
        AddMessage(kNoName);
        return entryDropped;
    }
    entry->m_bCommonName = IsCommonNameLeaf(entry->m_dn) ? 1 : 0;
    ReadAttributesAfterName(*entry, m_ld.get(), result, ber.get());
    ++m_nReceived;
    if (m_pDoc->InsertEntry(std::move(entry), bNotify, true))
        return entryAdded;
    return m_pDoc->WasDropped() ? entryDropped : entryReplaced;
}

// ---------------------------------------------------------------- browse

int CLdapSession::BrowseUnderDN(const std::string& dn)
{
    AddMessage("Browsing: " + T61ToAnsi(dn));
    return BrowseLevel(dn);
}

CLdapSession::CSearchRun CLdapSession::StoreSearch(const std::string& base, int scope, const std::string& filter,
                                                   char** attrs, CBrowseTally& tally)
{
    return RunSearch(base, scope, filter, attrs, [this, &tally](LDAPMessage* e) {
        ++tally.received;
        const EStored stored = StoreEntry(e, false);
        if (stored == entryAdded)
            ++tally.added;
        else if (stored == entryReplaced)
            ++tally.replaced;
        if (stored != entryDropped)
            tally.top = std::min<int>(tally.top, m_pDoc->m_nSelected);
        FormatAddedLine(tally.line, tally.added, tally.replaced);
        // The running line is the last one unless another line (the
        // document full, a reference) came since; then the count goes on
        // in a new line.
        if (m_pDoc->GetLastMessage() != tally.lastLine || tally.received == 1)
            AddMessage(tally.line);
        else
            ReplaceLastMessage(tally.line);
        tally.line.swap(tally.lastLine);
        // A full document takes no more: the rest of the search is not read.
        return stored != entryDropped || !m_pDoc->IsFull();
    });
}

void CLdapSession::StoreNamingContexts(int scope, const std::string& filter, char** attrs, CBrowseTally& tally,
                                       CSearchRun& run)
{
    for (const std::string& context : m_rootDSE.GetNamingContexts()) {
        const int before = tally.received;
        const CSearchRun one = StoreSearch(context, scope, filter, attrs, tally);
        run.nEntries += one.nEntries;
        run.bAborted = one.bAborted;
        run.bStopped = one.bStopped;
        run.code = one.code;
        // A context that cannot be read is reported; the others still are.
        if (one.code != LDAP_SUCCESS) {
            ReportError();
            ReportLimit(one.code, tally.received - before, "entries");
        }
        if (one.bAborted || one.bStopped)
            return;
    }
    run.code = LDAP_SUCCESS;
}

int CLdapSession::BrowseLevel(const std::string& base)
{
    SetDeref(LDAP_DEREF_FINDING);
    CBrowseTally tally;
    CSearchRun run;
    if (!m_ld) {
        ReportError();
        return 0;
    }
    if (base.empty() && !m_rootDSE.IsTreeFromRoot()) {
        StoreNamingContexts(LDAP_SCOPE_BASE, kAnyObject, ReadAttributeList(), tally, run);
    } else {
        run = StoreSearch(base, LDAP_SCOPE_ONELEVEL, kAnyObject, ReadAttributeList(), tally);
        if (run.code != LDAP_SUCCESS) {
            ReportError();
            ReportLimit(run.code, tally.received, "entries");
        }
    }
    EndStoring(tally, run, "Browse");
    return tally.received;
}

void CLdapSession::EndStoring(const CBrowseTally& tally, const CSearchRun& run, const char* command)
{
    if (tally.top != CBrowseTally::kNoTopRow)
        m_pDoc->NotifyRowsChanged(tally.top);
    else if (run.code == LDAP_SUCCESS && !run.bStopped)
        AddMessage("No entries found.");
    if (run.bStopped)
        AddMessage(std::string(command) + " stopped: the document holds " + std::to_string(CQuorDoc::kMaxEntries) +
                   " entries, as many as it can.");
    if (run.bAborted)
        AddMessage(std::string(command) + " aborted.");
}
