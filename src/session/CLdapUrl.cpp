/*
 * Reads LDAP URLs typed or passed in by the user, writes them, and derives the connection security
 * they ask for. Parse first makes the checks that the library's parser would let pass, then calls
 * it and copies its result into a CLdapUrl, whose texts are UTF-8. Format goes the other way and
 * escapes the DN so that Parse reads the same one back. Port 0 means throughout that none is
 * written, and an empty host that the URL names no server.
 */
#include "session/CLdapUrl.h"

#include "platform/CCharset.h"
#include "session/CLdapFilter.h"

#include <algorithm>
#include <memory>

namespace {

struct CUrlDescFree {
    void operator()(LDAPURLDesc* desc) const { ldap_free_urldesc(desc); }
};
using CUrlDescHolder = std::unique_ptr<LDAPURLDesc, CUrlDescFree>;

bool HasPrefixNoCase(const std::string& text, const char* prefix)
{
    const std::string_view p(prefix);
    return text.size() >= p.size() &&
           std::equal(p.begin(), p.end(), text.begin(), [](char a, char b) {
               return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
           });
}

bool IsHexDigit(char ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// The library reads a '%' without two hex digits after it as the end of
// the part it stands in, silently.
bool HasBadEscape(const std::string& text)
{
    // "a%2" fails because the text ends too early, "%4G" because G is no hex digit; "%25" passes.
    for (std::size_t i = text.find('%'); i != std::string::npos; i = text.find('%', i + 1)) {
        if (i + 2 >= text.size() || !IsHexDigit(text[i + 1]) || !IsHexDigit(text[i + 2]))
            return true;
    }
    return false;
}

// The port as written after the host, if one is; the library gives the
// scheme's when none is, and takes any number.
bool ReadWrittenPort(const std::string& text, int& port, std::string& reason)
{
    // Relies on the "://" that IsLdapUrl has already found. The host part ends at the first '/' or
    // '?', or with the text.
    const std::size_t start = text.find("://") + 3;
    const std::size_t end = std::min(text.find_first_of("/?", start), text.size());
    const std::string hostport = text.substr(start, end - start);
    std::size_t colon = std::string::npos;
    // The colons inside an IPv6 address are no port separators: in "[::1]:636" only the one right
    // after ']' counts, which leaves "636".
    if (!hostport.empty() && hostport[0] == '[') {
        const std::size_t close = hostport.find(']');
        if (close != std::string::npos && close + 1 < hostport.size() && hostport[close + 1] == ':')
            colon = close + 1;
    } else {
        colon = hostport.rfind(':');
    }
    port = 0;
    if (colon == std::string::npos)
        return true;
    const std::string digits = hostport.substr(colon + 1);
    long value = 0;
    // At most five digits keep std::stol from overflowing; 99999 still converts and then fails the
    // range check. A colon with nothing after it is refused too.
    const bool bDigits = !digits.empty() && digits.size() <= 5 &&
                         std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    if (bDigits)
        value = std::stol(digits);
    if (!bDigits || value < 1 || value > 65535) {
        reason = "The URL's port '" + CCharset::Utf8ToDisplay(digits) + "' is not a number from 1 to 65535.";
        return false;
    }
    port = static_cast<int>(value);
    return true;
}

std::string ParseFault(int code)
{
    switch (code) {
    case LDAP_URL_ERR_BADSCHEME:
        return "The URL must begin with ldap:// or ldaps://.";
    case LDAP_URL_ERR_BADENCLOSURE:
        return "The URL's closing '>' is missing.";
    case LDAP_URL_ERR_BADHOST:
        return "The URL's host or port is wrong.";
    case LDAP_URL_ERR_BADATTRS:
        return "The URL's list of attributes is wrong.";
    case LDAP_URL_ERR_BADSCOPE:
        return "The URL's scope is none of base, one and sub.";
    case LDAP_URL_ERR_BADFILTER:
        return "The URL's filter is wrong.";
    case LDAP_URL_ERR_BADEXTS:
        return "The URL's extensions are wrong.";
    default:
        return "The URL is malformed: it is no ldap://host:port/dn?attributes?scope?filter?extensions.";
    }
}

// Characters of a DN that stand as they are in the URL: the unreserved
// ones and those that RFC 3986 lets a path segment hold, less '/'.
bool StandsInPath(unsigned char ch)
{
    static const std::string_view kPlain = "-._~!$&'()*+,;=:@";
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           kPlain.find(static_cast<char>(ch)) != std::string_view::npos;
}

} // namespace

bool CLdapUrl::IsLdapUrl(const std::string& text)
{
    return HasPrefixNoCase(text, "ldap://") || HasPrefixNoCase(text, "ldaps://");
}

// Fills url only on success; on failure it stays as it was and reason holds a sentence for the
// user.
bool CLdapUrl::Parse(const std::string& text, CLdapUrl& url, std::string& reason)
{
    if (!IsLdapUrl(text)) {
        reason = ParseFault(LDAP_URL_ERR_BADSCHEME);
        return false;
    }
    if (HasBadEscape(text)) {
        reason = "The URL holds a '%' that is not followed by two hexadecimal digits.";
        return false;
    }
    CLdapUrl parsed;
    if (!ReadWrittenPort(text, parsed.m_nPort, reason))
        return false;
    LDAPURLDesc* raw = nullptr;
    const int rc = ldap_url_parse(text.c_str(), &raw);
    const CUrlDescHolder desc(raw);
    if (rc != LDAP_URL_SUCCESS || !desc) {
        reason = ParseFault(rc);
        return false;
    }
    // The library knows further scopes, such as LDAP_SCOPE_SUBORDINATE, which are refused here.
    if (desc->lud_scope != LDAP_SCOPE_BASE && desc->lud_scope != LDAP_SCOPE_ONELEVEL &&
        desc->lud_scope != LDAP_SCOPE_SUBTREE) {
        reason = ParseFault(LDAP_URL_ERR_BADSCOPE);
        return false;
    }
    // Extensions without '!' are optional and skipped. "!x-a=1" is critical and is reported as
    // x-a; a lone "!" has no name and counts as malformed.
    for (char** e = desc->lud_exts; e && *e; ++e) {
        if (**e != '!')
            continue;
        const std::string extension(*e + 1);
        const std::string name = extension.substr(0, extension.find('='));
        reason = name.empty() ? ParseFault(LDAP_URL_ERR_BADEXTS)
                              : "The URL asks for the extension " + CCharset::Utf8ToDisplay(name) +
                                    ", which Quor does not know.";
        return false;
    }
    if (desc->lud_filter && *desc->lud_filter) {
        // CLdapFilter works on display text, so the filter is converted for the check and its
        // fault message, and the checked form goes back to UTF-8.
        const std::string typed = CCharset::Utf8ToDisplay(desc->lud_filter);
        std::string filter;
        CLdapFilter::SFault fault;
        if (!CLdapFilter::Parse(typed, filter, fault)) {
            reason = CLdapFilter::FaultText(typed, fault);
            return false;
        }
        parsed.m_strFilter = CCharset::DisplayToUtf8(filter);
    }
    parsed.m_strHost = desc->lud_host ? desc->lud_host : "";
    parsed.m_bLdaps = HasPrefixNoCase(text, "ldaps://");
    parsed.m_strDN = desc->lud_dn ? desc->lud_dn : "";
    for (char** a = desc->lud_attrs; a && *a; ++a)
        parsed.m_attributes.emplace_back(*a);
    parsed.m_nScope = desc->lud_scope;
    url = std::move(parsed);
    return true;
}

std::string CLdapUrl::Format(const std::string& host, int port, bool bLdaps, const std::string& dnUtf8)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string text = bLdaps ? "ldaps://" : "ldap://";
    text += host.find(':') != std::string::npos ? "[" + host + "]" : host;
    if (port != 0)
        text += ":" + std::to_string(port);
    text += '/';
    for (const char ch : dnUtf8) {
        // Unsigned, so that bytes from 0x80 on give a table index from 0 to 15. A blank, 0x20,
        // becomes %20.
        const auto byte = static_cast<unsigned char>(ch);
        if (StandsInPath(byte)) {
            text += ch;
        } else {
            text += '%';
            text += kHex[byte >> 4];
            text += kHex[byte & 0x0F];
        }
    }
    return text;
}

std::string CLdapUrl::ServerText() const
{
    if (m_strHost.empty())
        return std::string();
    std::string text = m_strHost.find(':') != std::string::npos ? "[" + m_strHost + "]" : m_strHost;
    if (m_nPort != 0)
        text += ":" + std::to_string(m_nPort);
    return text;
}

CConnectionSecurity CLdapUrl::SecurityFor(const CConnectionSecurity& settings) const
{
    CConnectionSecurity security = settings;
    if (m_bLdaps)
        security.m_strSecurity = CConnectionSecurity::Word(CConnectionSecurity::ldaps);
    else if (settings.GetMode() == CConnectionSecurity::ldaps && !m_strHost.empty())
        security.m_strSecurity = CConnectionSecurity::Word(CConnectionSecurity::startTls);
    return security;
}
