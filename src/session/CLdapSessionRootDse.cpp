#include "session/CLdapSession.h"

#include "model/CEntry.h"

bool CLdapSession::ReadRootDSE()
{
    m_rootDSE.Clear();
    SetDeref(LDAP_DEREF_NEVER);
    CLdapResult result;
    if (SearchAndWait("", LDAP_SCOPE_BASE, "(objectClass=*)", CRootDSE::RequestedAttributes(), 0, result) ==
        LDAP_USER_CANCELLED) {
        AddMessage("Aborted.");
        return false;
    }
    // A server that keeps its root DSE to itself is taken as an X.500
    // tree: from the root, without paging.
    LDAPMessage* found =
        ConvertResult(result.Get()) == LDAP_SUCCESS ? ldap_first_entry(m_ld.get(), result.Get()) : nullptr;
    if (found) {
        CEntry entry;
        ReadAttributes(entry, m_ld.get(), found);
        m_rootDSE.Take(entry);
    }
    ForgetLastResult();
    return true;
}
