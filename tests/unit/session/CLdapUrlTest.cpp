/*
 * Checks how CLdapUrl recognises, takes apart and writes LDAP URLs, and which connection security
 * a URL leads to. Most tests are tables of cases run in a loop. Parse either fills a CLdapUrl with
 * host, port, DN, attributes, scope and filter, or returns false with a reason. Format goes the
 * other way, and its result is fed to Parse again to prove that the two agree. SecurityFor weighs
 * a parsed URL's scheme and host against the connection settings. The tests share no state, and
 * each table case parses into a fresh CLdapUrl.
 */
#include "session/CLdapUrl.h"

#include "support/CScopedCharset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CLdapUrl, OnlyTheLdapAndLdapsSchemesAreUrls)
{
    for (const char* url : {"ldap://h/", "LDAP://h", "ldaps://h/o=x", "LdApS://"}) {
        SCOPED_TRACE(url);
        EXPECT_TRUE(CLdapUrl::IsLdapUrl(url));
    }
    // Near misses: both slashes are needed, nothing may precede the scheme, not even a blank, and
    // a longer scheme such as ldapi or cldap does not count. A plain DN and the empty text must
    // fail as well.
    for (const char* text : {"ldapi://%2fvar%2frun/", "cldap://h/", "ldap:", "ldap:/h", " ldap://h/", "o=ldap://",
                             "http://h/", "cn=Kelly,o=VSK,c=SE", ""}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(CLdapUrl::IsLdapUrl(text));
    }
}

struct SGoodCase {
    std::string text;
    std::string host;
    int port;
    bool bLdaps;
    std::string dn;
    std::vector<std::string> attributes;
    int scope;
    std::string filter;
    // The host with its port, if one was given, as ServerText writes it: an IPv6 address gets back
    // the brackets that the host field lacks.
    std::string server;
};

TEST(CLdapUrl, EachPartOfAUrlIsReadWithRfc4516sDefaults)
{
    const std::string kAll = "(objectClass=*)";
    // Splitting comes before unescaping: in "cn=a%3fb" the escaped '?' ends up inside the DN and
    // does not start the attributes. In a filter only the percent layer is removed, so "%5c2a"
    // becomes "\2a", which stays as the filter's own escape. A filter without parentheses, such as
    // sn=Smith, gets them.
    const SGoodCase cases[] = {
        {"ldap://ds.example.org/o=VSK,c=SE", "ds.example.org", 0, false, "o=VSK,c=SE", {}, LDAP_SCOPE_BASE, kAll,
         "ds.example.org"},
        {"LDAP://ds.example.org:1389/o=VSK,c=SE?cn,mail?sub?(cn=Kel*)", "ds.example.org", 1389, false, "o=VSK,c=SE",
         {"cn", "mail"}, LDAP_SCOPE_SUBTREE, "(cn=Kel*)", "ds.example.org:1389"},
        {"ldaps://ds.example.org/c=SE??one", "ds.example.org", 0, true, "c=SE", {}, LDAP_SCOPE_ONELEVEL, kAll,
         "ds.example.org"},
        {"ldap://[::1]:1234/o=x??base", "::1", 1234, false, "o=x", {}, LDAP_SCOPE_BASE, kAll, "[::1]:1234"},
        {"ldap://[2001:db8::5]/", "2001:db8::5", 0, false, "", {}, LDAP_SCOPE_BASE, kAll, "[2001:db8::5]"},
        {"ldap://127.0.0.1:389/", "127.0.0.1", 389, false, "", {}, LDAP_SCOPE_BASE, kAll, "127.0.0.1:389"},
        // No host: the settings' server is asked.
        {"ldap:///o=VSK,c=SE??sub?sn=Smith", "", 0, false, "o=VSK,c=SE", {}, LDAP_SCOPE_SUBTREE, "(sn=Smith)", ""},
        {"ldap://", "", 0, false, "", {}, LDAP_SCOPE_BASE, kAll, ""},
        // Percent-escapes in every part.
        {"ldap://h/cn=Kelly%20Smith,o=K%C3%B6ln%2C%20Stadt,c=DE", "h", 0, false, "cn=Kelly Smith,o=Köln, Stadt,c=DE",
         {}, LDAP_SCOPE_BASE, kAll, "h"},
        {"ldap://h/cn=a%3fb", "h", 0, false, "cn=a?b", {}, LDAP_SCOPE_BASE, kAll, "h"},
        {"ldap://h/o=x??sub?(cn=K%C3%B6ln)", "h", 0, false, "o=x", {}, LDAP_SCOPE_SUBTREE, "(cn=Köln)", "h"},
        {"ldap://h/o=x??sub?(cn=a%5c2a*)", "h", 0, false, "o=x", {}, LDAP_SCOPE_SUBTREE, "(cn=a\\2a*)", "h"},
        {"ldap://h/o=x??sub?(%7c(cn=a)(sn=b))", "h", 0, false, "o=x", {}, LDAP_SCOPE_SUBTREE, "(|(cn=a)(sn=b))", "h"},
        // Empty parts take their defaults; the scope word's case does not matter.
        {"ldap://h/o=x???", "h", 0, false, "o=x", {}, LDAP_SCOPE_BASE, kAll, "h"},
        {"ldap://h/o=x??SUB", "h", 0, false, "o=x", {}, LDAP_SCOPE_SUBTREE, kAll, "h"},
        // Extensions that are not critical are no concern.
        {"ldap://h/o=x?cn?sub?(cn=a)?x-hint=1", "h", 0, false, "o=x", {"cn"}, LDAP_SCOPE_SUBTREE, "(cn=a)", "h"},
    };
    for (const SGoodCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Needed before Parse, as the escapes stand for UTF-8 bytes: %C3%B6 is the one character
        // ö.
        const CScopedCharset charset(CCharset::utf8);
        CLdapUrl url;
        std::string reason;
        // ASSERT leaves the whole test at the first URL that fails to parse, since comparing the
        // fields of an unfilled object would only add noise.
        ASSERT_TRUE(CLdapUrl::Parse(c.text, url, reason)) << reason;
        EXPECT_EQ(url.m_strHost, c.host);
        EXPECT_EQ(url.m_nPort, c.port);
        EXPECT_EQ(url.m_bLdaps, c.bLdaps);
        EXPECT_EQ(url.m_strDN, c.dn);
        EXPECT_EQ(url.m_attributes, c.attributes);
        EXPECT_EQ(url.m_nScope, c.scope);
        EXPECT_EQ(url.m_strFilter, c.filter);
        EXPECT_EQ(url.ServerText(), c.server);
    }
}

struct SBadCase {
    std::string text;
    std::string reason;
};

TEST(CLdapUrl, AMalformedUrlOrAnUnknownCriticalExtensionIsRefusedWithItsReason)
{
    const SBadCase cases[] = {
        {"ldapi://%2fvar%2frun%2fslapd/", "The URL must begin with ldap:// or ldaps://."},
        {"http://h/", "The URL must begin with ldap:// or ldaps://."},
        {"ldap://h/o=x??bad", "The URL's scope is none of base, one and sub."},
        {"ldap://h/o=x??subordinate", "The URL's scope is none of base, one and sub."},
        {"ldap://h/o=x??children", "The URL's scope is none of base, one and sub."},
        {"ldap://h:abc/", "The URL's port 'abc' is not a number from 1 to 65535."},
        {"ldap://h:/o=x", "The URL's port '' is not a number from 1 to 65535."},
        {"ldap://h:0/o=x", "The URL's port '0' is not a number from 1 to 65535."},
        {"ldap://h:99999/", "The URL's port '99999' is not a number from 1 to 65535."},
        {"ldap://[::1]:x/", "The URL's port 'x' is not a number from 1 to 65535."},
        {"ldap://h/%zz", "The URL holds a '%' that is not followed by two hexadecimal digits."},
        {"ldap://h/o=x??sub?(cn=a%2", "The URL holds a '%' that is not followed by two hexadecimal digits."},
        {"ldap://h/o=x????", "The URL's extensions are wrong."},
        {"ldap://h/o=x?cn?sub?(cn=a)?x?y",
         "The URL is malformed: it is no ldap://host:port/dn?attributes?scope?filter?extensions."},
        {"ldap://h/o=x?\?\?(cn=a", "The filter is wrong at character 6: a ')' is missing."},
        {"ldap://h/o=x?\?\?(cn=K%C3%B6ln", "The filter is wrong at character 9: a ')' is missing."},
        {"ldap://h/o=x??sub?(cn=a)(sn=b)",
         "The filter is wrong at character 7: nothing may follow the filter's last ')'."},
        {"ldap://h/dn?a?sub?(cn=a)?!x-unknown", "The URL asks for the extension x-unknown, which Quor does not know."},
        {"ldap://h/o=x?\?\?(cn=a)?!bindname=cn=Manager%2co=x",
         "The URL asks for the extension bindname, which Quor does not know."},
        {"ldap://h/o=x?\?\?(cn=a)?x=1,!e-critical=2",
         "The URL asks for the extension e-critical, which Quor does not know."},
        {"ldap://h/o=x?\?\?(cn=a)?!", "The URL's extensions are wrong."},
    };
    for (const SBadCase& c : cases) {
        SCOPED_TRACE(c.text);
        const CScopedCharset charset(CCharset::utf8);
        CLdapUrl url;
        url.m_strHost = "unchanged";
        std::string reason;
        EXPECT_FALSE(CLdapUrl::Parse(c.text, url, reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(url.m_strHost, "unchanged");
    }
}

TEST(CLdapUrl, AFormattedUrlEscapesWhatTheDnCannotHoldAndParsesBackToIt)
{
    struct SCase {
        std::string host;
        int port;
        bool bLdaps;
        std::string dn;
        std::string url;
    };
    // Port 0 is left out, but 389 is written although it is the default, and an empty DN still
    // gets the slash after the host. The DN's '=', ',' and '+' stay readable, while a blank, '?',
    // '/', '#', quotes, angle brackets, the backslash and non-ASCII bytes are escaped. '%' itself
    // must become %25, or "c%d" would not survive the way back.
    const SCase cases[] = {
        {"ds.example.org", 0, false, "cn=Kelly,o=VSK,c=SE", "ldap://ds.example.org/cn=Kelly,o=VSK,c=SE"},
        {"ds.example.org", 1389, true, "o=VSK,c=SE", "ldaps://ds.example.org:1389/o=VSK,c=SE"},
        {"::1", 389, false, "c=SE", "ldap://[::1]:389/c=SE"},
        {"10.0.0.1", 0, false, "", "ldap://10.0.0.1/"},
        {"h", 0, false, "cn=Kelly Smith+uid=k?1,o=K\xC3\xB6ln\\, Stadt,c=DE",
         "ldap://h/cn=Kelly%20Smith+uid=k%3F1,o=K%C3%B6ln%5C,%20Stadt,c=DE"},
        {"h", 0, false, "cn=a/b#c%d\"e<f>", "ldap://h/cn=a%2Fb%23c%25d%22e%3Cf%3E"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(CLdapUrl::Format(c.host, c.port, c.bLdaps, c.dn), c.url);
        CLdapUrl url;
        std::string reason;
        ASSERT_TRUE(CLdapUrl::Parse(c.url, url, reason)) << reason;
        EXPECT_EQ(url.m_strHost, c.host);
        EXPECT_EQ(url.m_nPort, c.port);
        EXPECT_EQ(url.m_bLdaps, c.bLdaps);
        EXPECT_EQ(url.m_strDN, c.dn);
        // Format writes no scope, so reading the URL back gives the default, base.
        EXPECT_EQ(url.m_nScope, LDAP_SCOPE_BASE);
    }
}

TEST(CLdapUrl, TheSchemeNeverGivesLessProtectionThanTheSettingsAskFor)
{
    struct SCase {
        const char* url;
        CConnectionSecurity::Mode settings;
        CConnectionSecurity::Mode taken;
    };
    const SCase cases[] = {
        {"ldap://h/", CConnectionSecurity::none, CConnectionSecurity::none},
        {"ldap://h/", CConnectionSecurity::startTls, CConnectionSecurity::startTls},
        {"ldap://h/", CConnectionSecurity::ldaps, CConnectionSecurity::startTls},
        {"ldaps://h/", CConnectionSecurity::none, CConnectionSecurity::ldaps},
        {"ldaps://h/", CConnectionSecurity::startTls, CConnectionSecurity::ldaps},
        {"ldaps://h/", CConnectionSecurity::ldaps, CConnectionSecurity::ldaps},
        // Without a host, the settings' own server as the settings say.
        {"ldap:///c=SE", CConnectionSecurity::ldaps, CConnectionSecurity::ldaps},
        {"ldap:///c=SE", CConnectionSecurity::none, CConnectionSecurity::none},
        {"ldaps:///c=SE", CConnectionSecurity::none, CConnectionSecurity::ldaps},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.url + std::string(" under ") + CConnectionSecurity::Word(c.settings));
        CLdapUrl url;
        std::string reason;
        ASSERT_TRUE(CLdapUrl::Parse(c.url, url, reason)) << reason;
        CConnectionSecurity settings;
        // The mode is stored as its word, so this also relies on Word and GetMode agreeing.
        settings.m_strSecurity = CConnectionSecurity::Word(c.settings);
        settings.m_strCAFile = "/etc/quor/ca.pem";
        const CConnectionSecurity taken = url.SecurityFor(settings);
        EXPECT_EQ(taken.GetMode(), c.taken);
        // Only the mode may change; the CA file has to come through from the settings.
        EXPECT_EQ(taken.m_strCAFile, "/etc/quor/ca.pem");
    }
}

} // namespace
