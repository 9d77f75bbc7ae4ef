/*
 * Turns the security setting's word into a mode and back, and judges by its text alone whether a
 * host is this machine. ModeOf compares with what Word returns, so the spellings stand in one
 * place.
 */
#include "session/CConnectionSecurity.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return text;
}

}  // namespace

const char* CConnectionSecurity::Word(Mode mode)
{
    switch (mode) {
    case none:
        return "none";
    case startTls:
        return "starttls";
    case ldaps:
        return "ldaps";
    case unknown:
        break;
    }
    return "";
}

CConnectionSecurity::Mode CConnectionSecurity::ModeOf(const std::string& word)
{
    const std::string lower = Lower(word);
    for (const Mode mode : {none, startTls, ldaps}) {
        if (lower == Word(mode))
            return mode;
    }
    return unknown;
}

bool CConnectionSecurity::IsLoopbackHost(const std::string& host)
{
    std::string name = Lower(host);
    // An IPv6 address may come bracketed: "[::1]" becomes "::1".
    if (name.size() > 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    if (name.ends_with('.'))
        name.pop_back();
    if (name == "localhost" || name.ends_with(".localhost"))
        return true;
    in_addr v4{};
    if (inet_pton(AF_INET, name.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, name.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    return false;
}
