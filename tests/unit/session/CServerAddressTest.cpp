/*
 * Checks how CServerAddress turns a server entry from the settings into a host, a port and a
 * security mode. Parse reads one entry, using the port and mode settings for what the entry leaves
 * open, and ParseList does the same for a list separated by blanks. A constructor takes the parts
 * directly and fills in the port by the same defaults. The getters then give the original text, a
 * host:port name and the URL to connect to, while failures come back as a problem text.
 */
#include "session/CServerAddress.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace {

using Mode = CConnectionSecurity::Mode;
constexpr Mode kNone = CConnectionSecurity::none;
constexpr Mode kStartTls = CConnectionSecurity::startTls;
constexpr Mode kLdaps = CConnectionSecurity::ldaps;

struct SEntryCase {
    std::string entry;
    // 0 means that no port is set, which leaves the choice to the mode: 636 for ldaps, 389 for
    // none and StartTLS.
    int settingPort;
    Mode settingMode;
    std::string host;
    int port;
    Mode mode;
    std::string url;
};

TEST(CServerAddress, EachFormOfAnEntryGivesItsHostPortAndSecurity)
{
    const SEntryCase cases[] = {
        {"ldap.example.org", 0, kNone, "ldap.example.org", 389, kNone, "ldap://ldap.example.org:389"},
        {"ldap.example.org", 0, kLdaps, "ldap.example.org", 636, kLdaps, "ldap://ldap.example.org:636"},
        {"ldap.example.org", 3890, kStartTls, "ldap.example.org", 3890, kStartTls, "ldap://ldap.example.org:3890"},
        {"10.0.0.1:1389", 3890, kNone, "10.0.0.1", 1389, kNone, "ldap://10.0.0.1:1389"},
        {"[::1]:1389", 0, kNone, "::1", 1389, kNone, "ldap://[::1]:1389"},
        {"[2001:db8::5]", 0, kLdaps, "2001:db8::5", 636, kLdaps, "ldap://[2001:db8::5]:636"},
        {"2001:db8::5", 0, kNone, "2001:db8::5", 389, kNone, "ldap://[2001:db8::5]:389"},
        {"fe80::1%eth0", 0, kNone, "fe80::1%eth0", 389, kNone, "ldap://[fe80::1%25eth0]:389"},
        // The scheme sets the security of its server.
        {"ldaps://ds.example.org", 0, kNone, "ds.example.org", 636, kLdaps, "ldap://ds.example.org:636"},
        {"LDAPS://ds.example.org:1636/", 0, kNone, "ds.example.org", 1636, kLdaps, "ldap://ds.example.org:1636"},
        {"ldap://ds.example.org/", 0, kStartTls, "ds.example.org", 389, kStartTls, "ldap://ds.example.org:389"},
        {"ldap://[::1]:1389", 0, kNone, "::1", 1389, kNone, "ldap://[::1]:1389"},
        // Never less than asked for: plain LDAP under "ldaps" is StartTLS.
        {"ldap://ds.example.org", 0, kLdaps, "ds.example.org", 389, kStartTls, "ldap://ds.example.org:389"},
        // The port setting is for the setting's kind of connection.
        {"ldap://ds.example.org", 636, kLdaps, "ds.example.org", 389, kStartTls, "ldap://ds.example.org:389"},
        {"ldaps://ds.example.org", 3890, kNone, "ds.example.org", 636, kLdaps, "ldap://ds.example.org:636"},
        {"ldaps://ds.example.org", 1636, kLdaps, "ds.example.org", 1636, kLdaps, "ldap://ds.example.org:1636"},
        {"ldap://ds.example.org", 3890, kNone, "ds.example.org", 3890, kNone, "ldap://ds.example.org:3890"},
    };
    for (const SEntryCase& c : cases) {
        SCOPED_TRACE(c.entry);
        CServerAddress address;
        std::string problem;
        ASSERT_TRUE(CServerAddress::Parse(c.entry, c.settingPort, c.settingMode, address, problem)) << problem;
        // The text stays as it was typed, with its scheme, case and trailing slash, although host
        // and URL are normalised.
        EXPECT_EQ(address.GetText(), c.entry);
        EXPECT_EQ(address.GetHost(), c.host);
        EXPECT_EQ(address.GetPort(), c.port);
        EXPECT_EQ(address.GetMode(), c.mode);
        EXPECT_EQ(address.GetConnectionUrl(), c.url);
    }
}

struct SBadCase {
    std::string entry;
    std::string reason;
};

TEST(CServerAddress, AnEntryThatIsNoServerIsRefusedWithItsReason)
{
    // Brackets are for IPv6 addresses alone, so "[host]:389" fails. "1:2:3" has too many colons
    // for host:port and is no IPv6 address either, so it is refused whole, not split at a colon.
    // 65536 is the first number past the port range. Unlike in an LDAP URL for a search, a DN or
    // query after the host is an error here.
    const SBadCase cases[] = {
        {":389", "the host is missing"},
        {"ldap://", "the host is missing"},
        {"ldaps://:636/", "the host is missing"},
        {"[]:389", "the host is missing"},
        {"host:", "the port '' is not a number from 1 to 65535"},
        {"host:abc", "the port 'abc' is not a number from 1 to 65535"},
        {"host:0", "the port '0' is not a number from 1 to 65535"},
        {"host:65536", "the port '65536' is not a number from 1 to 65535"},
        {"host:-1", "the port '-1' is not a number from 1 to 65535"},
        {"ldap://host:99999/", "the port '99999' is not a number from 1 to 65535"},
        {"http://host", "unknown scheme http:// (ldap:// or ldaps://)"},
        {"ldapi://%2Frun%2Fslapd", "unknown scheme ldapi://"},
        {"ldap://host/o=VSK,c=SE", "a URL here names the server alone"},
        {"ldap://host:389/??sub?(cn=x)", "a URL here names the server alone"},
        {"ldap://host?x", "a URL here names the server alone"},
        {"[::1", "the ] after the IPv6 address is missing"},
        {"[::1]389", "only :port may follow the ]"},
        {"[host]:389", "'host' is not a host name or address"},
        {"1:2:3", "'1:2:3' is not a host name or address"},
        {"ldap://::1", "an IPv6 address in a URL is written in brackets"},
        {"host/o=VSK", "'host/o=VSK' is not a host name or address"},
        {"user@host", "'user@host' is not a host name or address"},
    };
    for (const SBadCase& c : cases) {
        SCOPED_TRACE(c.entry);
        CServerAddress address;
        std::string problem;
        EXPECT_FALSE(CServerAddress::Parse(c.entry, 0, kNone, address, problem));
        // The entry is quoted in front of the reason, so that a user with several servers set can
        // see which one is meant.
        EXPECT_THAT(problem, HasSubstr("server '" + c.entry + "': "));
        EXPECT_THAT(problem, HasSubstr(c.reason));
    }
}

TEST(CServerAddress, AListIsSplitAtBlanksAndKeepsItsOrder)
{
    std::vector<CServerAddress> addresses;
    std::string problem;
    // Leading, trailing and doubled blanks and the tab must not yield empty entries, which would
    // be refused for their missing host.
    ASSERT_TRUE(CServerAddress::ParseList("  a.example.org\t[::1]:1389  ldaps://b.example.org/ ", 0, kNone, addresses,
                                          problem))
        << problem;
    ASSERT_EQ(addresses.size(), 3u);
    // GetName writes the port even if the entry had none and drops the scheme, so the third server
    // shows its ldaps only by 636 and its mode.
    EXPECT_EQ(addresses[0].GetName(), "a.example.org:389");
    EXPECT_EQ(addresses[1].GetName(), "[::1]:1389");
    EXPECT_EQ(addresses[2].GetName(), "b.example.org:636");
    EXPECT_EQ(addresses[2].GetMode(), kLdaps);

    // One bad entry refuses the whole list, naming that entry.
    EXPECT_FALSE(CServerAddress::ParseList("a.example.org b.example.org:x", 0, kNone, addresses, problem));
    EXPECT_EQ(problem, "server 'b.example.org:x': the port 'x' is not a number from 1 to 65535");
    // The list still held three servers from the call before, and "a.example.org" was good, yet
    // neither may remain: a failed ParseList leaves the list empty.
    EXPECT_TRUE(addresses.empty());

    // A list of blanks alone is an error, so a successful call does not hand back an empty list.
    EXPECT_FALSE(CServerAddress::ParseList(" \t ", 0, kNone, addresses, problem));
    EXPECT_EQ(problem, "no server is set");
}

TEST(CServerAddress, AServerNamedByItsPartsTakesTheProtocolsPort)
{
    EXPECT_EQ(CServerAddress("ds.example.org", 0, kLdaps).GetName(), "ds.example.org:636");
    // StartTLS begins on the plain LDAP port and switches to TLS there, hence 389 and not 636.
    EXPECT_EQ(CServerAddress("ds.example.org", 0, kStartTls).GetName(), "ds.example.org:389");
    EXPECT_EQ(CServerAddress("::1", 1389, kNone).GetConnectionUrl(), "ldap://[::1]:1389");
}

}  // namespace
