/*
 * Sends the session's changes to the directory: modify, add, rename, delete and set password, and
 * re-reads single entries. The writing methods share one path: log the request, forget the last
 * result, send it asynchronously, and let FinishRequest wait and report. A message id of -1 stands
 * for a request that was not sent, including for want of a connection. BuildModList turns entries
 * into the library's modification array, which the caller owns and CModList frees.
 */
#include "session/CLdapSession.h"

#include "doc/CQuorDoc.h"
#include "model/CAttribValues.h"
#include "model/CEntry.h"
#include "model/Charset.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

// The 1 frees the array itself along with its elements, which fits BuildModList, where everything
// comes from the ber_ allocation functions.
struct CModListFree {
    void operator()(LDAPMod** mods) const { ldap_mods_free(mods, 1); }
};
using CModList = std::unique_ptr<LDAPMod*[], CModListFree>;

} // namespace

// Deletions come first because a server applies modifications in order: to change a single-valued
// attribute from a to b, a must go before b can be added. The list holds pointers into both
// entries, which must outlive the call.
LDAPMod** CLdapSession::BuildModList(const CEntry* pToDelete, const CEntry* pToAdd)
{
    std::vector<SModification> changes;
    if (pToDelete) {
        for (const CAttribValues& attribute : pToDelete->m_attributes)
            changes.push_back({LDAP_MOD_DELETE, &attribute});
    }
    if (pToAdd) {
        for (const CAttribValues& attribute : pToAdd->m_attributes)
            changes.push_back({LDAP_MOD_ADD, &attribute});
    }
    return BuildModList(changes);
}

// Returns null for an empty list; otherwise the caller owns the array. Type and values are copied,
// so it does not depend on the entries afterwards.
LDAPMod** CLdapSession::BuildModList(const std::vector<SModification>& changes)
{
    if (changes.empty())
        return nullptr;
    // Values go as counted bytes: a photo, or any value with a zero byte,
    // reaches the server whole.
    auto** mods = static_cast<LDAPMod**>(ber_memcalloc(changes.size() + 1, sizeof(LDAPMod*)));
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const CAttribValues& attribute = *changes[i].pAttribute;
        auto* mod = static_cast<LDAPMod*>(ber_memcalloc(1, sizeof(LDAPMod)));
        mods[i] = mod;
        mod->mod_op = changes[i].op | LDAP_MOD_BVALUES;
        mod->mod_type = ber_strdup(attribute.m_strType.c_str());
        // An attribute without values yields an empty list, which in a deletion asks the server to
        // remove the whole attribute.
        mod->mod_bvalues = static_cast<berval**>(ber_memcalloc(attribute.m_values.size() + 1, sizeof(berval*)));
        for (std::size_t j = 0; j < attribute.m_values.size(); ++j) {
            const std::string& value = attribute.m_values[j];
            // Only borrows the string's bytes; ber_bvdup makes the copy that the array owns.
            berval bytes{value.size(), const_cast<char*>(value.data())};
            mod->mod_bvalues[j] = ber_bvdup(&bytes);
        }
    }
    return mods;
}

// Returns true only when the server answered with success. An unsent request and a refused one go
// through ReportError, a cancelled one logs abortedLine instead.
bool CLdapSession::FinishRequest(int msgid, const char* abortedLine, const std::string& successLine)
{
    if (msgid == -1) {
        ReportError();
        return false;
    }
    m_nPolls = 0;
    CLdapResult result;
    if (WaitForResult(msgid, result) == LDAP_USER_CANCELLED) {
        AddMessage(abortedLine);
        return false;
    }
    if (ConvertResult(result.Get()) != LDAP_SUCCESS) {
        ReportError();
        return false;
    }
    AddMessage(successLine);
    return true;
}

bool CLdapSession::ModifyEntry(CEntry* pEntry, CEntry* pToDelete, CEntry* pToAdd)
{
    AddMessage("Modify: " + pEntry->FormatDN(true, ", "));
    const CModList mods(BuildModList(pToDelete, pToAdd));
    ForgetLastResult();
    const int msgid = m_ld ? ldap_modify(m_ld.get(), pEntry->m_dn.Format(1).c_str(), mods.get()) : -1;
    return FinishRequest(msgid, "Modify entry aborted.", "Modify OK.");
}

bool CLdapSession::AddEntry(CEntry* pNewEntry, CEntry* pFirst, CEntry* pToAdd)
{
    AddMessage("New: " + pNewEntry->FormatDN(true, ", "));
    CAttribValues objectClass;
    objectClass.m_strType = "objectClass";
    std::vector<std::string> classes;
    pNewEntry->GetValues("objectClass", classes);
    objectClass.m_values = std::move(classes);
    // The caller's pToAdd is changed: objectClass, taken from the new entry, becomes its first
    // attribute.
    pToAdd->m_attributes.insert(pToAdd->m_attributes.begin(), std::move(objectClass));

    // The attributes of pFirst are marked as deletions here, which does no harm: ldap_add ignores
    // the operation apart from the LDAP_MOD_BVALUES bit.
    const CModList mods(BuildModList(pFirst, pToAdd));
    ForgetLastResult();
    const int msgid = m_ld ? ldap_add(m_ld.get(), pNewEntry->m_dn.Format(1).c_str(), mods.get()) : -1;
    return FinishRequest(msgid, "Add new entry aborted.", "New entry added to the catalog.");
}

// Changes only the entry's own name; the call takes no new parent, so the entry keeps its place in
// the tree.
bool CLdapSession::ModifyRDN(const std::string& dn, const std::string& newRDN)
{
    AddMessage("Modify RDN: " + T61ToAnsi(dn));
    ForgetLastResult();
    const int msgid = m_ld ? ldap_modrdn(m_ld.get(), dn.c_str(), newRDN.c_str()) : -1;
    return FinishRequest(msgid, "Modify RDN aborted.", "Modify RDN OK. Changed to: " + T61ToAnsi(newRDN));
}

bool CLdapSession::DeleteEntry(const std::string& dn)
{
    AddMessage("Delete: " + T61ToAnsi(dn));
    ForgetLastResult();
    const int msgid = m_ld ? ldap_delete(m_ld.get(), dn.c_str()) : -1;
    return FinishRequest(msgid, "Delete aborted.", "Delete OK.");
}

bool CLdapSession::SetPassword(const std::string& dn, const std::string& password)
{
    AddMessage("Set password: " + T61ToAnsi(dn));
    berval user{dn.size(), const_cast<char*>(dn.data())};
    berval newPassword{password.size(), const_cast<char*>(password.data())};
    ForgetLastResult();
    int msgid = -1;
    // The null after the user is the old password, which is not sent. A failed call forces msgid
    // to -1, so FinishRequest does not wait for an answer.
    if (!m_ld || ldap_passwd(m_ld.get(), &user, nullptr, &newPassword, nullptr, nullptr, &msgid) != LDAP_SUCCESS)
        msgid = -1;
    if (FinishRequest(msgid, "Set password aborted.", "Password set."))
        return true;
    // Never sent again in the clear: the user chooses TLS.
    if (GetErrorNumber() == LDAP_CONFIDENTIALITY_REQUIRED)
        AddMessage("The server sets passwords only over TLS: choose StartTLS or LDAPS as the Security in "
                   "Configure Server.");
    return false;
}

// True means that exactly one entry was found, even if StoreEntry then dropped it; in that case
// nothing is logged.
bool CLdapSession::ReadEntry(const std::string& dn)
{
    CLdapResult result;
    if (!SearchBaseEntry(dn, result))
        return false;
    const int entries = ldap_count_entries(m_ld.get(), result.Get());
    if (entries == 0)
        AddMessage("No match while reading entry.");
    else if (entries > 1)
        AddMessage("More than one while reading entry.");
    else if (const EStored stored = StoreEntry(ldap_first_entry(m_ld.get(), result.Get()), true);
             stored != entryDropped)
        AddMessage(stored == entryAdded ? "Added." : "Replaced.");
    return entries == 1;
}
