/*
 * Turns the text of a server list into addresses with host, port and security mode, and writes
 * them back as a name or a connection URL. ParseList splits the list at blanks and gives the
 * entries to Parse, which peels off the scheme, then separates host from port, checks both and
 * fills the gaps from the settings. The constructor puts in the protocol's port where none is
 * known. GetConnectionUrl builds on GetName, so both bracket an IPv6 address alike.
 */
#include "session/CServerAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 0x7F may have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return text;
}

// An IPv6 address, with or without a zone ("fe80::1%eth0").
bool IsIPv6(const std::string& host)
{
    // inet_pton knows no zones, so the part before the % is tested alone. The size test refuses
    // "fe80::1%", where a % is followed by no zone; without a % both sizes are equal and it
    // passes.
    const std::string address = host.substr(0, host.find('%'));
    if (address.size() + 1 == host.size())
        return false;
    in6_addr parsed{};
    return inet_pton(AF_INET6, address.c_str(), &parsed) == 1;
}

// What no host name holds: the signs that would make the library read a
// URL of another shape, blanks and control characters.
bool IsHostName(const std::string& host)
{
    // An empty host passes here, so Parse tests for that first. Bytes above 0x7F pass too.
    return std::none_of(host.begin(), host.end(), [](unsigned char ch) {
        return ch <= ' ' || ch == 0x7F || std::string_view("/?#@[]:%").find(static_cast<char>(ch)) != std::string_view::npos;
    });
}

bool ReadPort(const std::string& text, int& port)
{
    // Five digits at most keep std::stoi from overflowing: the largest text let through is 99999.
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](unsigned char ch) {
            return std::isdigit(ch) != 0;
        }))
        return false;
    // The port is written before its range is tested: "70000" stores 70000 and returns false, so
    // use it after true alone.
    port = std::stoi(text);
    return port >= 1 && port <= 65535;
}

}  // namespace

CServerAddress::CServerAddress(const std::string& host, int port, CConnectionSecurity::Mode mode)
    : m_strHost(host), m_nPort(port), m_mode(mode)
{
    // StartTLS begins on the plain port, so it takes 389 like an unsecured connection.
    if (m_nPort == 0)
        m_nPort = mode == CConnectionSecurity::ldaps ? kLdapsPort : kLdapPort;
    // GetName reads m_nPort, so this must follow the choice of port.
    m_strText = GetName();
}

// Leaves address as it was on failure; the entry is assigned at the end, after the checks have
// passed.
bool CServerAddress::Parse(const std::string& entry, int port, CConnectionSecurity::Mode mode,
                           CServerAddress& address, std::string& problem)
{
    const std::string quoted = "server '" + entry + "': ";
    std::string rest = entry;
    // The mode the entry asks for; for a plain entry the setting's.
    CConnectionSecurity::Mode entryMode = mode;
    bool bUrl = false;
    const auto schemeEnd = entry.find("://");
    if (schemeEnd != std::string::npos) {
        const std::string scheme = Lower(entry.substr(0, schemeEnd));
        if (scheme == "ldaps") {
            entryMode = CConnectionSecurity::ldaps;
        } else if (scheme == "ldap") {
            // Never weaker than the setting: plain LDAP where LDAPS was asked
            // for is secured with StartTLS.
            entryMode = mode == CConnectionSecurity::ldaps ? CConnectionSecurity::startTls : mode;
        } else {
            problem = quoted + "unknown scheme " + entry.substr(0, schemeEnd) + ":// (ldap:// or ldaps://)";
            return false;
        }
        bUrl = true;
        rest = entry.substr(schemeEnd + 3);
        const auto pathStart = rest.find_first_of("/?#");
        if (pathStart != std::string::npos) {
            if (rest.substr(pathStart) != "/") {
                problem = quoted + "a URL here names the server alone, with nothing after its host and port";
                return false;
            }
            rest.erase(pathStart);
        }
    }

    std::string host;
    std::string portText;
    bool bPort = false;
    bool bIPv6 = false;
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string::npos) {
            problem = quoted + "the ] after the IPv6 address is missing";
            return false;
        }
        // For "[::1]:636" close is 4, so the host is "::1" and after is ":636".
        host = rest.substr(1, close - 1);
        bIPv6 = true;
        const std::string after = rest.substr(close + 1);
        if (!after.empty() && after.front() != ':') {
            problem = quoted + "only :port may follow the ]";
            return false;
        }
        // A colon with nothing behind it still counts as a port, so ReadPort refuses "[::1]:" and
        // it does not fall back to the default.
        bPort = !after.empty();
        portText = bPort ? after.substr(1) : std::string();
    } else if (std::count(rest.begin(), rest.end(), ':') > 1) {
        if (bUrl) {
            problem = quoted + "an IPv6 address in a URL is written in brackets: [address]:port";
            return false;
        }
        // Without brackets the last colon could belong to the address or start a port, so the
        // whole text is the address: "::1:389" names no port.
        host = rest;
        bIPv6 = true;
    } else {
        const auto colon = rest.find(':');
        host = rest.substr(0, colon);
        bPort = colon != std::string::npos;
        portText = bPort ? rest.substr(colon + 1) : std::string();
    }

    if (host.empty()) {
        problem = quoted + "the host is missing";
        return false;
    }
    if (bIPv6 ? !IsIPv6(host) : !IsHostName(host)) {
        problem = quoted + "'" + host + "' is not a host name or address (host, host:port, [IPv6]:port, " +
                  "ldap://host:port or ldaps://host:port)";
        return false;
    }
    // 0 stands for no port written; ReadPort does not accept 0, so the two cannot be confused.
    int entryPort = 0;
    if (bPort && !ReadPort(portText, entryPort)) {
        problem = quoted + "the port '" + portText + "' is not a number from 1 to 65535";
        return false;
    }
    // The port setting belongs to the setting's kind of connection: a URL of
    // the other kind (LDAPS against plain LDAP) takes its scheme's port.
    const bool bSettingPortFits = !bUrl || (entryMode == CConnectionSecurity::ldaps) == (mode == CConnectionSecurity::ldaps);
    if (entryPort == 0 && bSettingPortFits)
        entryPort = port;
    address = CServerAddress(host, entryPort, entryMode);
    // Replaces the "host:port" text that the constructor made with the entry as the user wrote it.
    address.m_strText = entry;
    return true;
}

bool CServerAddress::ParseList(const std::string& list, int port, CConnectionSecurity::Mode mode,
                               std::vector<CServerAddress>& addresses, std::string& problem)
{
    addresses.clear();
    std::istringstream entries(list);
    // Extraction skips runs of blanks, so a list of blanks alone yields no entry and ends in the
    // error below.
    for (std::string entry; entries >> entry;) {
        CServerAddress address;
        if (!Parse(entry, port, mode, address, problem)) {
            // One bad entry voids the list, so a caller does not go on with the servers before it.
            addresses.clear();
            return false;
        }
        addresses.push_back(address);
    }
    if (addresses.empty())
        problem = "no server is set";
    return !addresses.empty();
}

std::string CServerAddress::GetName() const
{
    // Parse accepts a colon in a host just for IPv6, so a colon is enough to tell that brackets
    // are needed.
    const bool bIPv6 = m_strHost.find(':') != std::string::npos;
    return (bIPv6 ? "[" + m_strHost + "]" : m_strHost) + ":" + std::to_string(m_nPort);
}

std::string CServerAddress::GetConnectionUrl() const
{
    // The zone of an IPv6 address is escaped in a URL ("%25eth0").
    std::string url = "ldap://";
    for (const char ch : GetName())
        url += ch == '%' ? std::string("%25") : std::string(1, ch);
    return url;
}
