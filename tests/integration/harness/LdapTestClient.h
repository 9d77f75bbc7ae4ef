#pragma once

#include <ldap.h>

#include <memory>
#include <string>

// What the harness tests need of libldap as a plain client, beside the
// program's own session: an owned handle and a one-value write.

struct LdapCloser {
    void operator()(LDAP* ld) const { ldap_unbind_ext_s(ld, nullptr, nullptr); }
};
using LdapHandle = std::unique_ptr<LDAP, LdapCloser>;

// Replaces the entry's description with text; the result code.
inline int SetDescription(LDAP* ld, const std::string& dn, const std::string& text)
{
    char* values[] = {const_cast<char*>(text.c_str()), nullptr};
    LDAPMod mod{};
    mod.mod_op = LDAP_MOD_REPLACE;
    mod.mod_type = const_cast<char*>("description");
    mod.mod_values = values;
    LDAPMod* mods[] = {&mod, nullptr};
    return ldap_modify_ext_s(ld, dn.c_str(), mods, nullptr, nullptr);
}
