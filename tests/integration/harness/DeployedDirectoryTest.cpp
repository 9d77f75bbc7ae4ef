#include "LdapTestClient.h"
#include "support/CSampleDirectory.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>
#include <ldap.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The directory laid out as deployed, read with ldapsearch as the reference
// client: what a server set up in practice shows a client that the sample
// does not.

namespace {

constexpr const char* kStaff = "ou=Staff,dc=example,dc=org";
constexpr int kStaffCount = 2000;
constexpr int kSizeLimit = 500;

// The bytes of a base64 text, as ldapsearch writes values that are not
// plain ASCII ("cn:: ..."); empty when it is not base64.
std::string DecodeBase64(const std::string& text)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        if (c == '=')
            break;
        const auto value = alphabet.find(c);
        if (value == std::string::npos)
            return std::string();
        bits = (bits << 6) | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return bytes;
}

// The first code point of a UTF-8 text; 0 when there is none.
char32_t FirstCodePoint(const std::string& text)
{
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (text.size() < static_cast<std::size_t>(length))
        return 0;
    char32_t point = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i)
        point = (point << 6) | (static_cast<unsigned char>(text[static_cast<std::size_t>(i)]) & 0x3F);
    return point;
}

// The script that a name is written in, by its first letter.
std::string ScriptOf(const std::string& name)
{
    const char32_t c = FirstCodePoint(name);
    struct Range {
        char32_t first;
        char32_t last;
        const char* script;
    };
    static const Range ranges[] = {
        {U'A', U'\u024F', "Latin"},       {U'\u0370', U'\u03FF', "Greek"},  {U'\u0400', U'\u04FF', "Cyrillic"},
        {U'\u0590', U'\u05FF', "Hebrew"}, {U'\u0600', U'\u06FF', "Arabic"}, {U'\u4E00', U'\u9FFF', "Han"},
    };
    for (const Range& range : ranges) {
        if (c >= range.first && c <= range.last)
            return range.script;
    }
    return "other";
}

// What one ldapsearch run gave: its exit code (the result code of the search,
// 0 when it succeeded) and its entries' lines, unwrapped.
struct SLdapSearch {
    int nCode = -1;
    std::vector<std::string> lines;

    // The values of one type in the order they came, base64 ones decoded.
    std::vector<std::string> Values(const std::string& type) const
    {
        std::vector<std::string> values;
        for (const std::string& line : lines) {
            if (line.rfind(type + ": ", 0) == 0)
                values.push_back(line.substr(type.size() + 2));
            else if (line.rfind(type + ":: ", 0) == 0)
                values.push_back(DecodeBase64(line.substr(type.size() + 3)));
        }
        return values;
    }
    std::vector<std::string> DNs() const { return Values("dn"); }
};

// ldapsearch -LLL against the server, anonymous unless a bind name is given;
// the user's own ldaprc and ldap.conf are kept out. extra comes before the
// base (for example {"-E", "pr=500/noprompt"}), then filter and attributes.
SLdapSearch LdapSearch(const CSampleDirectory& dir, const std::vector<std::string>& extra, const std::string& base,
                       const std::string& scope, const std::string& filter,
                       const std::vector<std::string>& attributes, const std::string& bindDN = std::string())
{
    std::vector<std::string> args{"ldapsearch", "-x", "-LLL", "-o", "ldif-wrap=no", "-H", dir.Url()};
    if (!bindDN.empty())
        args.insert(args.end(), {"-D", bindDN, "-w", dir.Password()});
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {"-b", base, "-s", scope, filter});
    args.insert(args.end(), attributes.begin(), attributes.end());
    const SProgramRun run = RunProgram(args, {"LDAPNOINIT=1"}, false);
    SLdapSearch search;
    search.nCode = run.nExitCode;
    std::istringstream in(run.strOutput);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty())
            search.lines.push_back(line);
    }
    return search;
}

// A handle bound as dn (anonymous when empty), or none when binding failed.
LdapHandle Connect(const CSampleDirectory& dir, const std::string& dn)
{
    LDAP* ld = nullptr;
    if (ldap_initialize(&ld, dir.Url().c_str()) != LDAP_SUCCESS)
        return LdapHandle();
    LdapHandle handle(ld);
    int version = LDAP_VERSION3;
    ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    const std::string password = dn.empty() ? std::string() : dir.Password();
    if (ldap_simple_bind_s(ld, dn.c_str(), password.c_str()) != LDAP_SUCCESS)
        return LdapHandle();
    return handle;
}

std::vector<std::string> Description(const CSampleDirectory& dir, const std::string& dn)
{
    return LdapSearch(dir, {}, dn, "base", "(objectClass=*)", {"description"}).Values("description");
}

std::vector<std::string> Sorted(std::vector<std::string> texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}

std::size_t Distinct(const std::vector<std::string>& texts)
{
    return std::set<std::string>(texts.begin(), texts.end()).size();
}

}  // namespace

TEST(DeployedDirectory, StartsBelowTheRootWithTheIdentityOfItsOwnConfiguration)
{
    const CSampleDirectory& dir = CSampleDirectory::SharedDeployed();
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    EXPECT_EQ(dir.GetLayout(), CSampleDirectory::deployed);
    EXPECT_EQ(dir.Base(), "dc=example,dc=org");
    EXPECT_EQ(dir.BindDN(), "cn=admin,dc=example,dc=org");
    ASSERT_FALSE(dir.Password().empty());

    struct Case {
        const char* what;
        std::string dn;
        std::string password;
        int code;
    };
    const Case cases[] = {
        {"the identity", dir.BindDN(), dir.Password(), LDAP_SUCCESS},
        {"wrong password", dir.BindDN(), dir.Password() + "x", LDAP_INVALID_CREDENTIALS},
        {"a person without a password", "cn=Rosa Vidal,ou=Research\\, Development,dc=example,dc=org", "secret",
         LDAP_INVALID_CREDENTIALS},
    };
    for (const Case& c : cases) {
        const SProgramRun run = RunProgram({"ldapwhoami", "-x", "-H", dir.Url(), "-D", c.dn, "-w", c.password},
                                           {"LDAPNOINIT=1"}, false);
        EXPECT_EQ(run.nExitCode, c.code) << c.what;
    }
}

TEST(DeployedDirectory, RootDseListsBothNamingContextsAndThePagedResultsControl)
{
    const CSampleDirectory& dir = CSampleDirectory::SharedDeployed();
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    const SLdapSearch rootDse = LdapSearch(dir, {}, "", "base", "(objectClass=*)", {"namingContexts", "supportedControl"});
    ASSERT_EQ(rootDse.nCode, LDAP_SUCCESS);
    EXPECT_EQ(rootDse.Values("namingContexts"), (std::vector<std::string>{"dc=example,dc=org", "dc=example,dc=com"}));
    const std::vector<std::string> controls = rootDse.Values("supportedControl");
    EXPECT_NE(std::find(controls.begin(), controls.end(), LDAP_CONTROL_PAGEDRESULTS), controls.end());
}

// The 2,000 people of ou=Staff against the limit of 500: a plain search
// stops at the limit, a paged one goes past it unless the limit binds paging
// too. The bind identity is no rootdn and meets the same limit.
TEST(DeployedDirectory, SizeLimitStopsPlainSearchesAndPagedOnesOnlyWhereStrict)
{
    CSampleDirectory strict(CSampleDirectory::deployedStrict);
    ASSERT_TRUE(strict.IsRunning()) << strict.ErrorText();
    EXPECT_EQ(strict.Base(), "dc=example,dc=org");
    const CSampleDirectory& deployed = CSampleDirectory::SharedDeployed();
    ASSERT_TRUE(deployed.IsRunning()) << deployed.ErrorText();

    const std::vector<std::string> paged{"-E", "pr=" + std::to_string(kSizeLimit) + "/noprompt"};
    struct Case {
        const char* what;
        const CSampleDirectory& dir;
        std::vector<std::string> extra;
        bool asIdentity;
        int code;
        std::size_t entries;
    };
    const Case cases[] = {
        {"plain, anonymous", deployed, {}, false, LDAP_SIZELIMIT_EXCEEDED, kSizeLimit},
        {"plain, as the identity", deployed, {}, true, LDAP_SIZELIMIT_EXCEEDED, kSizeLimit},
        {"paged", deployed, paged, false, LDAP_SUCCESS, kStaffCount},
        {"paged, as the identity", deployed, paged, true, LDAP_SUCCESS, kStaffCount},
        {"strict, plain", strict, {}, false, LDAP_SIZELIMIT_EXCEEDED, kSizeLimit},
        {"strict, paged", strict, paged, false, LDAP_SIZELIMIT_EXCEEDED, kSizeLimit},
    };
    for (const Case& c : cases) {
        const SLdapSearch search = LdapSearch(c.dir, c.extra, kStaff, "one", "(objectClass=*)", {"1.1"},
                                              c.asIdentity ? c.dir.BindDN() : std::string());
        EXPECT_EQ(search.nCode, c.code) << c.what;
        const std::vector<std::string> dns = search.DNs();
        EXPECT_EQ(dns.size(), c.entries) << c.what;
        // Pages never repeat an entry.
        EXPECT_EQ(Distinct(dns), dns.size()) << c.what;
    }
}

// slapd's stats log names no controls: paging shows as one request per page
// on one connection, each answered with a page.
TEST(DeployedDirectory, LogShowsAPagedSearchAsOneRequestPerPage)
{
    CSampleDirectory strict(CSampleDirectory::deployedStrict);
    ASSERT_TRUE(strict.IsRunning()) << strict.ErrorText();
    CSampleDirectory& deployed = CSampleDirectory::SharedDeployed();
    ASSERT_TRUE(deployed.IsRunning()) << deployed.ErrorText();
    struct Case {
        const char* what;
        CSampleDirectory& dir;
        std::vector<int> codes;
        std::vector<int> entries;
    };
    const Case cases[] = {
        {"deployed", deployed, {0, 0, 0, 0}, {500, 500, 500, 500}},
        // The second page would go past the limit.
        {"strict", strict, {0, LDAP_SIZELIMIT_EXCEEDED}, {500, 0}},
    };
    for (const Case& c : cases) {
        c.dir.MarkLog();
        LdapSearch(c.dir, {"-E", "pr=500/noprompt"}, kStaff, "one", "(sn=*)", {"1.1"});
        const std::vector<CSampleDirectory::SSearch> searches = c.dir.ReceivedSearches();
        std::vector<int> codes;
        std::vector<int> entries;
        for (const CSampleDirectory::SSearch& search : searches) {
            EXPECT_EQ(search.nConnection, searches.front().nConnection) << c.what;
            EXPECT_EQ(search.strBase, kStaff) << c.what;
            EXPECT_EQ(search.nScope, LDAP_SCOPE_ONELEVEL) << c.what;
            EXPECT_EQ(search.strFilter, "(sn=*)") << c.what;
            EXPECT_TRUE(search.bAnswered) << c.what;
            codes.push_back(search.nCode);
            entries.push_back(search.nEntries);
        }
        EXPECT_EQ(codes, c.codes) << c.what;
        EXPECT_EQ(entries, c.entries) << c.what;
    }
}

// ldapsearch never abandons; libldap does what a client's Cancel does.
TEST(DeployedDirectory, LogShowsAnAbandonWithTheMessageItNames)
{
    CSampleDirectory& dir = CSampleDirectory::SharedDeployed();
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    const LdapHandle ld = Connect(dir, std::string());
    ASSERT_TRUE(ld);

    dir.MarkLog();
    int id = 0;
    ASSERT_EQ(ldap_search_ext(ld.get(), kStaff, LDAP_SCOPE_ONELEVEL, "(objectClass=*)", nullptr, 0, nullptr, nullptr,
                              nullptr, LDAP_NO_LIMIT, &id),
              LDAP_SUCCESS);
    ASSERT_EQ(ldap_abandon_ext(ld.get(), id, nullptr, nullptr), LDAP_SUCCESS);
    // A later request on the same connection: the server has read the abandon
    // before it answers this one.
    LDAPMessage* message = nullptr;
    EXPECT_EQ(ldap_search_ext_s(ld.get(), dir.Base().c_str(), LDAP_SCOPE_BASE, "(objectClass=*)", nullptr, 0, nullptr,
                                nullptr, nullptr, LDAP_NO_LIMIT, &message),
              LDAP_SUCCESS);
    ldap_msgfree(message);

    // slapd's threads may log the two in either order; the operation
    // numbers follow the order the requests came in.
    std::vector<CSampleDirectory::SSearch> searches = dir.ReceivedSearches();
    ASSERT_EQ(searches.size(), 2u);
    std::sort(searches.begin(), searches.end(),
              [](const auto& a, const auto& b) { return a.nOperation < b.nOperation; });
    EXPECT_EQ(searches[0].strBase, kStaff);
    EXPECT_EQ(searches[1].strBase, dir.Base());
    const std::vector<CSampleDirectory::SAbandon> abandons = dir.ReceivedAbandons();
    ASSERT_EQ(abandons.size(), 1u);
    EXPECT_EQ(abandons[0].nConnection, searches[0].nConnection);
    EXPECT_EQ(abandons[0].nMessageId, id);
}

// The shapes of data that a client meets below a real suffix.
TEST(DeployedDirectory, HoldsTheDeployedShapes)
{
    const CSampleDirectory& dir = CSampleDirectory::SharedDeployed();
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    struct Case {
        const char* what;
        const char* base;
        const char* scope;
        const char* filter;
        int code;
        std::vector<std::string> dns;
    };
    const Case cases[] = {
        {"below the suffix", "dc=example,dc=org", "one", "(objectClass=*)", LDAP_SUCCESS,
         {"cn=admin,dc=example,dc=org", "ou=Groups,dc=example,dc=org", "ou=People,dc=example,dc=org",
          "ou=Research\\2C Development,dc=example,dc=org", "ou=Staff,dc=example,dc=org"}},
        {"multi-valued RDN", "dc=example,dc=org", "sub", "(uid=aberg)", LDAP_SUCCESS,
         {"cn=Ann Berg+uid=aberg,ou=People,dc=example,dc=org"}},
        // Named as the data writes it; slapd writes the comma as \2C.
        {"a comma in a value", "ou=Research\\, Development,dc=example,dc=org", "one", "(objectClass=person)",
         LDAP_SUCCESS,
         {"cn=Mara Quint,ou=Research\\2C Development,dc=example,dc=org",
          "cn=Paul Quist,ou=Research\\2C Development,dc=example,dc=org",
          "cn=Rosa Vidal,ou=Research\\2C Development,dc=example,dc=org"}},
        {"the second naming context", "dc=example,dc=com", "sub", "(objectClass=*)", LDAP_SUCCESS,
         {"cn=Hugo Brandt,ou=People,dc=example,dc=com", "cn=In\xc3\xa8s Laurent,ou=People,dc=example,dc=com",
          "dc=example,dc=com", "ou=People,dc=example,dc=com"}},
        // No database holds the root: only the root DSE is there.
        {"nothing at the root", "", "one", "(objectClass=*)", LDAP_NO_SUCH_OBJECT, {}},
    };
    for (const Case& c : cases) {
        const SLdapSearch search = LdapSearch(dir, {}, c.base, c.scope, c.filter, {"1.1"});
        EXPECT_EQ(search.nCode, c.code) << c.what;
        EXPECT_EQ(Sorted(search.DNs()), Sorted(c.dns)) << c.what;
    }
}

// ou=Staff as a list to sort and type ahead in: 2,000 different names in six
// scripts, many of them sharing a first letter, Latin ones with and without
// an accent on it.
TEST(DeployedDirectory, StaffNamesAreDistinctAndWrittenInSixScripts)
{
    const CSampleDirectory& dir = CSampleDirectory::SharedDeployed();
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    const SLdapSearch search = LdapSearch(dir, {"-E", "pr=500/noprompt"}, kStaff, "one", "(objectClass=person)", {"cn"});
    ASSERT_EQ(search.nCode, LDAP_SUCCESS);
    const std::vector<std::string> names = search.Values("cn");
    ASSERT_EQ(names.size(), static_cast<std::size_t>(kStaffCount));
    EXPECT_EQ(Distinct(names), names.size());

    std::map<std::string, int> byScript;
    std::map<char32_t, int> byFirstLetter;
    for (const std::string& name : names) {
        ++byScript[ScriptOf(name)];
        ++byFirstLetter[FirstCodePoint(name)];
    }
    for (const char* script : {"Latin", "Greek", "Cyrillic", "Hebrew", "Arabic", "Han"})
        EXPECT_GE(byScript[script], kStaffCount / 7) << script;
    EXPECT_EQ(byScript.count("other"), 0u);
    const auto most = std::max_element(byFirstLetter.begin(), byFirstLetter.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_GE(most->second, 100);
    EXPECT_GT(byFirstLetter[U'A'], 1);
    EXPECT_GT(byFirstLetter[U'\u00C5'], 1);  // Å
}

// The identity is an entry of the data, not the rootdn: the access rules let
// it write both trees and nobody else.
TEST(DeployedDirectory, OnlyTheIdentityWritesAndItWritesBothTrees)
{
    CSampleDirectory dir(CSampleDirectory::deployed);
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    const LdapHandle anonymous = Connect(dir, std::string());
    const LdapHandle identity = Connect(dir, dir.BindDN());
    ASSERT_TRUE(anonymous && identity);
    for (const char* dn : {kStaff, "ou=People,dc=example,dc=com"}) {
        EXPECT_EQ(SetDescription(anonymous.get(), dn, "by anyone"), LDAP_STRONG_AUTH_REQUIRED) << dn;
        EXPECT_EQ(SetDescription(identity.get(), dn, "by the identity"), LDAP_SUCCESS) << dn;
        EXPECT_EQ(Description(dir, dn), std::vector<std::string>{"by the identity"}) << dn;
    }
    // Nobody reads a password, the identity included.
    const SLdapSearch own = LdapSearch(dir, {}, dir.BindDN(), "base", "(objectClass=*)", {"userPassword"},
                                       dir.BindDN());
    EXPECT_EQ(own.nCode, LDAP_SUCCESS);
    EXPECT_TRUE(own.Values("userPassword").empty());
}

// A directory keeps its data across starts and refuses a start with the
// sample's layout; the strict layout takes the same data.
TEST(DeployedDirectory, ItsDirectoryRestartsWithItsDataButNotAsTheSample)
{
    CSampleDirectory dir(CSampleDirectory::deployed);
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    const int port = dir.Port();
    {
        const LdapHandle identity = Connect(dir, dir.BindDN());
        ASSERT_TRUE(identity);
        ASSERT_EQ(SetDescription(identity.get(), kStaff, "kept across restarts"), LDAP_SUCCESS);
    }
    ASSERT_TRUE(dir.Kill());

    const std::string script = std::string(QUOR_SOURCE_DIR) + "/tools/sampledir.sh";
    const SProgramRun asSample = RunProgram({"/bin/sh", script, "start", dir.Directory()}, {}, true);
    EXPECT_EQ(asSample.nExitCode, 1);
    EXPECT_NE(asSample.strOutput.find("holds the data of the deployed layout, not of sample"), std::string::npos)
        << asSample.strOutput;

    // A crashed test leaves no server behind.
    const std::vector<std::string> watch{"SAMPLEDIR_WATCH_PID=" + std::to_string(getpid())};
    const SProgramRun strict = RunProgram(
        {"/bin/sh", script, "start", "--layout=deployed-strict", dir.Directory(), std::to_string(port)}, watch, true);
    ASSERT_EQ(strict.nExitCode, 0) << strict.strOutput;
    EXPECT_NE(strict.strOutput.find("base=dc=example,dc=org\n"), std::string::npos) << strict.strOutput;
    EXPECT_EQ(Description(dir, kStaff), std::vector<std::string>{"kept across restarts"});
    EXPECT_EQ(LdapSearch(dir, {"-E", "pr=500/noprompt"}, kStaff, "one", "(objectClass=*)", {"1.1"}).nCode,
              LDAP_SIZELIMIT_EXCEEDED);
    ASSERT_EQ(RunProgram({"/bin/sh", script, "stop", dir.Directory()}, {}, true).nExitCode, 0);

    ASSERT_TRUE(dir.Restart()) << dir.ErrorText();
    EXPECT_EQ(dir.Port(), port);
    EXPECT_EQ(Description(dir, kStaff), std::vector<std::string>{"kept across restarts"});
    EXPECT_EQ(LdapSearch(dir, {"-E", "pr=500/noprompt"}, kStaff, "one", "(objectClass=*)", {"1.1"}).nCode,
              LDAP_SUCCESS);
}
