#pragma once

#include "session/CConnectionSecurity.h"

#include <ldap.h>

#include <string>
#include <vector>

// An LDAP URL (RFC 4516: ldap://host:port/dn?attributes?scope?filter?extensions,
// or ldaps://), as a link or the command line hands it over: the server
// to ask and the request to send there.
class CLdapUrl {
public:
    // The text begins with "ldap://" or "ldaps://" (any case).
    static bool IsLdapUrl(const std::string& text);
    // False with reason, a sentence for the user: what is wrong with the
    // URL (the library's reading of it, a port out of range, a bad
    // percent-escape, a scope other than base, one and sub, a filter that
    // CLdapFilter refuses), or a critical extension that Quor does not
    // know. Percent-escapes are decoded.
    static bool Parse(const std::string& text, CLdapUrl& url, std::string& reason);
    // The URL of the entry dn (UTF-8) on host (a name, an IPv4 or an IPv6
    // address) and port (0: none written), the DN percent-escaped.
    static std::string Format(const std::string& host, int port, bool bLdaps, const std::string& dnUtf8);
    // "host:port" (an IPv6 address in brackets; no port when the URL names
    // none), as CServerAddress takes a server; empty when the URL names no
    // host.
    std::string ServerText() const;
    // The security to connect with: ldaps:// means LDAPS; ldap:// keeps the
    // settings' security, except that settings asking for LDAPS become
    // StartTLS on a host the URL names (never plain text where the user
    // asked for TLS); without a host the settings' server is reached as the
    // settings say. The CA file is the settings'.
    CConnectionSecurity SecurityFor(const CConnectionSecurity& settings) const;

    std::string m_strHost;                 // empty: the URL names none
    int m_nPort = 0;                       // 0: none named
    bool m_bLdaps = false;
    std::string m_strDN;                   // UTF-8, decoded
    std::vector<std::string> m_attributes; // empty: none named
    int m_nScope = LDAP_SCOPE_BASE;        // the default of RFC 4516
    std::string m_strFilter = "(objectClass=*)"; // UTF-8, parenthesized
};
