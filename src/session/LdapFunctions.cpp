// libldap's functions as the session calls them, forwarded to the library
// opened at the first call (see CSharedLibrary).

#include "session/LdapLibrary.h"

#include "platform/CSharedLibrary.h"

#include <ldap.h>

namespace {

// Made once and never destroyed (see CSharedLibrary).
const CSharedLibrary& Ldap()
{
    // A function's static is initialized when control first reaches it, and since C++11 just once
    // even if threads race for it. It is a pointer because a static object would have its
    // destructor run at exit, perhaps before other destructors that still call libldap.
    static const CSharedLibrary* const library = new CSharedLibrary(QUOR_LDAP_SONAME);
    // The reference stays valid until the process ends, and callers do not own what it refers to.
    return *library;
}

} // namespace

// Calling this is optional and may be repeated: the forwarded functions go through the same
// Ldap(), so whichever comes first makes the library object, and later calls find it made.
void OpenLdapLibrary()
{
    // The result is dropped on purpose; the call is made for its effect of creating the object.
    Ldap();
}

// Supplies Ldap() as the library, so that an entry below states just the function: return type,
// name, parameter list with types, and the bare argument names. Both lists stand in parentheses
// because the preprocessor splits at commas outside them; in this way ldap_abandon's "(LDAP *ld,
// int msgid)" stays a single argument. __VA_ARGS__ passes the four on unchanged. Ldap() is named
// and not yet called by this definition, so defining the macro opens nothing.
#define QUOR_FORWARD(...) QUOR_FORWARD_TO(Ldap(), __VA_ARGS__)

// To add a function, copy its parameters from ldap.h or lber.h and repeat their names in the same
// order in the last list. The compiler does not notice two swapped names of one type: serverctrls
// and clientctrls in ldap_add_ext would change places silently. The functions that free memory
// belong here too, since what libldap allocated must go back to the same library: ldap_get_dn's
// text to ldap_memfree, a result chain to ldap_msgfree, controls to ldap_controls_free.
QUOR_FORWARD(struct berval*, ber_bvdup, (struct berval *src), (src))
QUOR_FORWARD(void, ber_free, (BerElement *ber, int freebuf), (ber, freebuf))
QUOR_FORWARD(void*, ber_memcalloc, (ber_len_t n, ber_len_t s), (n, s))
QUOR_FORWARD(void, ber_memfree, (void* p), (p))
QUOR_FORWARD(void, ber_memvfree, (void** vector), (vector))
QUOR_FORWARD(int, ber_sockbuf_ctrl, (Sockbuf *sb, int opt, void *arg), (sb, opt, arg))
QUOR_FORWARD(char*, ber_strdup, (const char* s), (s))
QUOR_FORWARD(int, ldap_abandon, (LDAP *ld, int msgid), (ld, msgid))
QUOR_FORWARD(int, ldap_add, (LDAP *ld, const char *dn, LDAPMod **attrs), (ld, dn, attrs))
QUOR_FORWARD(int, ldap_add_ext, (LDAP *ld, const char *dn, LDAPMod **attrs, LDAPControl **serverctrls, LDAPControl **clientctrls, int *msgidp), (ld, dn, attrs, serverctrls, clientctrls, msgidp))
QUOR_FORWARD(int, ldap_bind, (LDAP *ld, const char *who, const char *passwd, int authmethod), (ld, who, passwd, authmethod))
QUOR_FORWARD(int, ldap_connect, (LDAP *ld), (ld))
QUOR_FORWARD(LDAPControl*, ldap_control_find, (const char *oid, LDAPControl **ctrls, LDAPControl ***nextctrlp), (oid, ctrls, nextctrlp))
QUOR_FORWARD(void, ldap_control_free, (LDAPControl *ctrl), (ctrl))
QUOR_FORWARD(void, ldap_controls_free, (LDAPControl **ctrls), (ctrls))
QUOR_FORWARD(int, ldap_count_entries, (LDAP *ld, LDAPMessage *chain), (ld, chain))
QUOR_FORWARD(int, ldap_create_page_control, (LDAP *ld, ber_int_t pagesize, struct berval *cookie, int iscritical, LDAPControl **ctrlp), (ld, pagesize, cookie, iscritical, ctrlp))
QUOR_FORWARD(int, ldap_delete, (LDAP *ld, const char *dn), (ld, dn))
QUOR_FORWARD(int, ldap_delete_ext, (LDAP *ld, const char *dn, LDAPControl **serverctrls, LDAPControl **clientctrls, int *msgidp), (ld, dn, serverctrls, clientctrls, msgidp))
QUOR_FORWARD(void, ldap_dnfree, (LDAPDN dn), (dn))
QUOR_FORWARD(char*, ldap_err2string, (int err), (err))
QUOR_FORWARD(LDAPMessage*, ldap_first_entry, (LDAP *ld, LDAPMessage *chain), (ld, chain))
QUOR_FORWARD(void, ldap_free_urldesc, (LDAPURLDesc *ludp), (ludp))
QUOR_FORWARD(int, ldap_get_attribute_ber, (LDAP *ld, LDAPMessage *e, BerElement *ber, struct berval *attr, struct berval **vals), (ld, e, ber, attr, vals))
QUOR_FORWARD(char*, ldap_get_dn, (LDAP *ld, LDAPMessage *entry), (ld, entry))
QUOR_FORWARD(int, ldap_get_dn_ber, (LDAP *ld, LDAPMessage *e, BerElement **berout, struct berval *dn), (ld, e, berout, dn))
QUOR_FORWARD(int, ldap_get_option, (LDAP *ld, int option, void *outvalue), (ld, option, outvalue))
QUOR_FORWARD(int, ldap_initialize, (LDAP **ldp, const char *url), (ldp, url))
QUOR_FORWARD(int, ldap_install_tls, (LDAP *ld), (ld))
QUOR_FORWARD(void, ldap_memfree, (void* p), (p))
QUOR_FORWARD(int, ldap_modify, (LDAP *ld, const char *dn, LDAPMod **mods), (ld, dn, mods))
QUOR_FORWARD(int, ldap_modify_ext, (LDAP *ld, const char *dn, LDAPMod **mods, LDAPControl **serverctrls, LDAPControl **clientctrls, int *msgidp), (ld, dn, mods, serverctrls, clientctrls, msgidp))
QUOR_FORWARD(int, ldap_modrdn, (LDAP *ld, const char *dn, const char *newrdn), (ld, dn, newrdn))
QUOR_FORWARD(void, ldap_mods_free, (LDAPMod **mods, int freemods), (mods, freemods))
QUOR_FORWARD(int, ldap_msgfree, (LDAPMessage *lm), (lm))
QUOR_FORWARD(LDAPMessage*, ldap_next_entry, (LDAP *ld, LDAPMessage *entry), (ld, entry))
QUOR_FORWARD(int, ldap_parse_pageresponse_control, (LDAP *ld, LDAPControl *ctrl, ber_int_t *count, struct berval *cookie), (ld, ctrl, count, cookie))
QUOR_FORWARD(int, ldap_parse_reference, (LDAP *ld, LDAPMessage *ref, char ***referralsp, LDAPControl ***serverctrls, int freeit), (ld, ref, referralsp, serverctrls, freeit))
QUOR_FORWARD(int, ldap_parse_result, (LDAP *ld, LDAPMessage *res, int *errcodep, char **matcheddnp, char **diagmsgp, char ***referralsp, LDAPControl ***serverctrls, int freeit), (ld, res, errcodep, matcheddnp, diagmsgp, referralsp, serverctrls, freeit))
QUOR_FORWARD(int, ldap_passwd, (LDAP *ld, struct berval *user, struct berval *oldpw, struct berval *newpw, LDAPControl **sctrls, LDAPControl **cctrls, int *msgidp), (ld, user, oldpw, newpw, sctrls, cctrls, msgidp))
QUOR_FORWARD(int, ldap_rename, (LDAP *ld, const char *dn, const char *newrdn, const char *newSuperior, int deleteoldrdn, LDAPControl **sctrls, LDAPControl **cctrls, int *msgidp), (ld, dn, newrdn, newSuperior, deleteoldrdn, sctrls, cctrls, msgidp))
QUOR_FORWARD(int, ldap_result, (LDAP *ld, int msgid, int all, struct timeval *timeout, LDAPMessage **result), (ld, msgid, all, timeout, result))
QUOR_FORWARD(int, ldap_result2error, (LDAP *ld, LDAPMessage *r, int freeit), (ld, r, freeit))
QUOR_FORWARD(int, ldap_search, (LDAP *ld, const char *base, int scope, const char *filter, char **attrs, int attrsonly), (ld, base, scope, filter, attrs, attrsonly))
QUOR_FORWARD(int, ldap_search_ext, (LDAP *ld, const char *base, int scope, const char *filter, char **attrs, int attrsonly, LDAPControl **serverctrls, LDAPControl **clientctrls, struct timeval *timeout, int sizelimit, int *msgidp), (ld, base, scope, filter, attrs, attrsonly, serverctrls, clientctrls, timeout, sizelimit, msgidp))
QUOR_FORWARD(int, ldap_set_option, (LDAP *ld, int option, const void *invalue), (ld, option, invalue))
QUOR_FORWARD(int, ldap_start_tls, (LDAP *ld, LDAPControl **serverctrls, LDAPControl **clientctrls, int *msgidp), (ld, serverctrls, clientctrls, msgidp))
QUOR_FORWARD(int, ldap_str2dn, (const char *str, LDAPDN *dn, unsigned flags), (str, dn, flags))
QUOR_FORWARD(int, ldap_unbind, (LDAP *ld), (ld))
QUOR_FORWARD(int, ldap_url_parse, (const char *url, LDAPURLDesc **ludpp), (url, ludpp))
