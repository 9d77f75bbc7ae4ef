// Any text as an LDAP URL from a link or the command line. The properties:
// reading never crashes; a refused text has a reason; a URL that is taken
// has a scope of RFC 4516 and a parenthesized filter, and the URL that
// Format makes of its server and DN is read back to the same ones.
#include "FuzzCheck.h"

#include "session/CLdapUrl.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// A host that Format writes as it stands: a name, an IPv4 or an IPv6 address.
bool IsPlainHost(const std::string& host)
{
    return std::all_of(host.begin(), host.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.' ||
               ch == '-' || ch == ':';
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CLdapUrl url;
    std::string reason;
    if (!CLdapUrl::Parse(text, url, reason)) {
        FuzzRequire(!reason.empty(), "a refused URL has a reason");
        return 0;
    }
    FuzzRequire(url.m_nScope == LDAP_SCOPE_BASE || url.m_nScope == LDAP_SCOPE_ONELEVEL ||
                    url.m_nScope == LDAP_SCOPE_SUBTREE,
                "the scope is base, one or sub");
    FuzzRequire(url.m_strFilter.size() >= 3 && url.m_strFilter.front() == '(' && url.m_strFilter.back() == ')',
                "the filter is parenthesized");
    FuzzRequire(url.m_nPort >= 0 && url.m_nPort <= 65535, "the port is 0 or a port");
    if (!IsPlainHost(url.m_strHost) || url.m_strDN.find('\0') != std::string::npos)
        return 0;
    const std::string formatted = CLdapUrl::Format(url.m_strHost, url.m_nPort, url.m_bLdaps, url.m_strDN);
    CLdapUrl again;
    FuzzRequire(CLdapUrl::Parse(formatted, again, reason), "a formatted URL is taken");
    FuzzRequire(again.m_strHost == url.m_strHost && again.m_nPort == url.m_nPort && again.m_bLdaps == url.m_bLdaps &&
                    again.m_strDN == url.m_strDN,
                "a formatted URL names the same server and entry");
    return 0;
}
