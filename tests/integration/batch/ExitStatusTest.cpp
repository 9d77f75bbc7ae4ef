/*
 * Checks the exit status of a batch run together with what it writes. The tables show the rule: 0
 * when entries are written, even if a limit cut the list, 1 when nothing is found or the directory
 * fails, 2 when the command line or the settings can't be run, and 3 when a name matches several
 * entries. The main test takes a server kind and a row, writes the settings, runs the program and
 * compares. The rows run on slapd, and those that reach a directory run again on 389 Directory
 * Server.
 */
#include "CBatchFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <tuple>

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// One run and what it must give. A status of 2 also makes the test check that no connection was
// tried, and a row with that status is left out on 389 Directory Server.
struct SExitCase {
    // Becomes part of the test's name, so it holds letters, digits and underscores alone, and no
    // two rows share one.
    const char* name;
    // The server the settings name.
    enum { sample, deployed, down } server;
    // Whole settings lines with their line ends, such as sizeLimit=3, passed on to WriteSettings.
    std::string extraSettings;
    std::vector<std::string> args;
    int status;
    // Whole lines that standard error holds.
    std::vector<std::string> errLines;
    // A part of standard output; empty: standard output stays empty.
    std::string out;
};

using Server = CSampleDirectory::Server;

// Every case on slapd; the cases that reach a directory on 389 Directory
// Server as well.
class ExitStatus : public CBatchFixture, public ::testing::WithParamInterface<std::tuple<Server, SExitCase>> {};

// Stands before kCases, which copies it while the file's globals are initialised in order.
const std::string kTryHelp = "Try 'quor --help' for more information.";

} // namespace

TEST_P(ExitStatus, EachOutcomeHasItsExitStatus)
{
    const auto& [server, c] = GetParam();
    // Declared outside the branches so that the killed server's object lives until the run is
    // over.
    std::unique_ptr<CSampleDirectory> gone;
    if (c.server == SExitCase::sample) {
        const CSampleDirectory& dir = CSampleDirectory::Shared(server);
        ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
        WriteSettings(dir.Host(), dir.Port(), c.extraSettings);
    } else if (c.server == SExitCase::deployed) {
        // The rows for this one expect a tree at dc=example,dc=org and a server limit of 500.
        const CSampleDirectory& dir = CSampleDirectory::SharedDeployed(server);
        ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
        WriteSettings(dir.Host(), dir.Port(), c.extraSettings);
    } else {
        // A port that a server listened on a moment ago.
        gone = std::make_unique<CSampleDirectory>();
        ASSERT_TRUE(gone->IsRunning()) << gone->ErrorText();
        ASSERT_TRUE(gone->Kill());
        WriteSettings(gone->Host(), gone->Port(), c.extraSettings);
    }

    const CQuorProcess::SResult result = Run(c.args);
    EXPECT_EQ(result.nStatus, c.status) << result.strErr;
    const std::vector<std::string> lines = Lines(result.strErr);
    // Each expected line must appear whole, but in any order and among others.
    for (const std::string& line : c.errLines)
        EXPECT_THAT(lines, Contains(line)) << result.strErr;
    // Empty is a claim of its own: nothing at all may be written, so a row that expects output
    // must name a part of it.
    if (c.out.empty()) {
        EXPECT_EQ(result.strOut, "");
    } else {
        EXPECT_THAT(result.strOut, HasSubstr(c.out));
    }
    // A line that cannot run asks nothing of any server.
    if (c.status == 2) {
        EXPECT_THAT(result.strErr, Not(HasSubstr("Connecting to the server")));
    }
}

namespace {

// Rows that differ in one setting explain each other. Browsing staff with sizeLimit=0 gives all
// 2000 entries by paging, while pageSize=0 as well turns paging off and the server stops at 500.
// With sizeLimit=3 the list is cut at 3, still with status 0. The name of 255 letters is one more
// than the 254 allowed.
const std::vector<SExitCase> kCases{
        SExitCase{"find_reaches_its_entry", SExitCase::sample, "", {"--find", "keldorn,tekra,vsk,se"}, 0,
                  {"Added."}, "version: 1\ndn: cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE\n"},
        SExitCase{"browse_lists_a_unit", SExitCase::sample, "", {"--browse", "international,vsk,se"}, 0,
                  {"Browsing: ou=International,o=VSK,c=SE", "Added 5 entries."},
                  "\ndn: cn=Erik Ek,ou=International,o=VSK,c=SE\n"},
        SExitCase{"browse_without_a_name_lists_the_root", SExitCase::sample, "", {"--browse"}, 0,
                  {"Browse under: root", "Added 2 entries."}, "\ndn: c=SE\n"},
        // What a server limit let through is shown, with the limit's line.
        SExitCase{"browse_cut_by_the_size_limit", SExitCase::sample, "sizeLimit=3\n", {"--browse", "tekra,vsk,se"}, 0,
                  {"Error: Size limit exceeded", "Added 3 entries.",
                   "Showing 3 entries: the size limit of Configure Search (3) stopped the rest."},
                  "version: 1\ndn: cn="},
        // A tree below the root, with the server's size limit of 500.
        SExitCase{"find_through_a_naming_context", SExitCase::deployed, "", {"--find", "people,example,org"}, 0,
                  {"Naming context: dc=example,dc=org", "Added."}, "version: 1\ndn: ou=People,dc=example,dc=org\n"},
        SExitCase{"browse_of_the_root_of_a_tree_below_it", SExitCase::deployed, "", {"--browse"}, 0,
                  {"Added 2 entries."}, "\ndn: dc=example,dc=org\n"},
        SExitCase{"paged_browse_past_the_server_limit", SExitCase::deployed, "sizeLimit=0\n",
                  {"--browse", "staff,example,org"}, 0, {"Added 2000 entries."}, "\ndn: cn="},
        SExitCase{"browse_cut_by_the_server_limit", SExitCase::deployed, "sizeLimit=0\npageSize=0\n",
                  {"--browse", "staff,example,org"}, 0,
                  {"Added 500 entries.", "Showing 500 entries: the server's size limit stopped the rest."}, "\ndn: cn="},
        SExitCase{"find_matches_nothing", SExitCase::sample, "", {"--find", "nobody,vsk,se"}, 1,
                  {"No match searching for: nobody in attribute(s): cn,sn,ou,l."}, ""},
        SExitCase{"browse_of_a_unit_without_entries", SExitCase::sample, "", {"--browse", "arkiv,vsk,se"}, 1,
                  {"Browsing: ou=Arkiv,o=VSK,c=SE", "No entries found."}, ""},
        SExitCase{"server_down", SExitCase::down, "", {"--find", "keldorn,tekra,vsk,se"}, 1,
                  {"Cannot open connection to host '127.0.0.1'"}, ""},
        SExitCase{"find_matches_several", SExitCase::sample, "", {"--find", "ek,vsk,se"}, 3,
                  {"Found 2 matches.", "  \xC3\x85sa Ek,Tekra,VSK,SE", "  Erik Ek,International,VSK,SE",
                   "Search aborted."},
                  ""},
        SExitCase{"browse_below_a_name_that_matches_several", SExitCase::sample, "", {"--browse", "ek,vsk,se"}, 3,
                  {"Found 2 matches.", "Search aborted."}, ""},
        SExitCase{"find_and_browse_together", SExitCase::sample, "", {"--find", "ek,vsk,se", "--browse"}, 2,
                  {"quor: --find and --browse can't be given together.", kTryHelp}, ""},
        SExitCase{"bind_without_a_password_file", SExitCase::sample, "",
                  {"--find", "ek,vsk,se", "--bind", "cn=Quor Admin,o=VSK,c=SE"}, 2,
                  {"quor: --bind needs --password-file.", kTryHelp}, ""},
        SExitCase{"password_file_without_a_bind", SExitCase::sample, "",
                  {"--browse", "--password-file", "secret"}, 2, {"quor: --password-file needs --bind.", kTryHelp}, ""},
        SExitCase{"bind_with_an_empty_name", SExitCase::sample, "",
                  {"--browse", "--bind", "", "--password-file", "secret"}, 2,
                  {"quor: --bind needs a name to bind as.", kTryHelp}, ""},
        SExitCase{"bind_without_find_or_browse", SExitCase::sample, "",
                  {"--bind", "cn=Quor Admin,o=VSK,c=SE", "--password-file", "secret"}, 2,
                  {"quor: --bind and --password-file go with --find, --browse, --search, --url or --import.", kTryHelp}, ""},
        SExitCase{"find_with_a_file_left_over", SExitCase::sample, "", {"--find", "ek,vsk,se", "a.qor"}, 2,
                  {"quor: --find takes its name as its value; 'a.qor' is left over.", kTryHelp}, ""},
        SExitCase{"browse_with_two_names", SExitCase::sample, "", {"--browse", "tekra,", "vsk,se"}, 2,
                  {"quor: --browse takes one name; quote a name that holds blanks.", kTryHelp}, ""},
        SExitCase{"find_without_its_value", SExitCase::sample, "", {"--find"}, 2,
                  {"quor: Missing value after '--find'.", kTryHelp}, ""},
        // Blanks and commas at the end are no part of a name, as in the UFN box.
        SExitCase{"find_of_blanks_and_commas", SExitCase::sample, "", {"--find", " , ,"}, 2,
                  {"quor: there is no name to find; an example: quor --find keldorn,tekra,vsk,se"}, ""},
        SExitCase{"name_longer_than_the_ufn_box_holds", SExitCase::sample, "", {"--find", std::string(255, 'x')}, 2,
                  {"quor: the name is longer than 254 characters.", kTryHelp}, ""}};

// Keeps the rows worth running on a second server kind: a usage error must not get as far as a
// server, and the down row starts its own server whatever the kind. Of the 23 rows, ten have
// status 2 and one is down, so 12 remain.
std::vector<SExitCase> CasesThatReachADirectory()
{
    std::vector<SExitCase> cases;
    std::copy_if(kCases.begin(), kCases.end(), std::back_inserter(cases),
                 [](const SExitCase& c) { return c.server != SExitCase::down && c.status != 2; });
    return cases;
}

// Turns a row into a test name: browse_lists_a_unit stays as it is on slapd, and on the other
// server gets an underscore and the ServerName at its end, which tells the two apart in the
// output.
std::string ExitCaseName(const ::testing::TestParamInfo<std::tuple<Server, SExitCase>>& testInfo)
{
    const Server server = std::get<0>(testInfo.param);
    return std::string(std::get<1>(testInfo.param).name) +
           (server == CSampleDirectory::slapd ? "" : std::string("_") + CSampleDirectory::ServerName(server));
}

} // namespace

// Cases and Servers are separate prefixes, because one suite can be instantiated more than once
// only under different names.
INSTANTIATE_TEST_SUITE_P(Cases, ExitStatus,
                         ::testing::Combine(::testing::Values(CSampleDirectory::slapd), ::testing::ValuesIn(kCases)),
                         ExitCaseName);
INSTANTIATE_TEST_SUITE_P(Servers, ExitStatus,
                         ::testing::Combine(::testing::Values(CSampleDirectory::ds389),
                                            ::testing::ValuesIn(CasesThatReachADirectory())),
                         ExitCaseName);

// Uses the fixture without WriteSettings, since the settings here must lack a server.
class ExitStatusWithoutServer : public CBatchFixture {};

TEST_F(ExitStatusWithoutServer, IsAUsageErrorThatNamesTheSettingsFile)
{
    // A port alone does not make a server.
    TempDir::Write(SettingsPath(), "[Configuration]\nport=389\n");
    const CQuorProcess::SResult result = Run({"--browse"});
    EXPECT_EQ(result.nStatus, 2);
    // The whole of standard error is compared, so no further line may follow, not even the hint to
    // try --help.
    EXPECT_EQ(result.strErr, "quor: no server is set: name one with server= in the Configuration section of " +
                                 SettingsPath() + " (or in default.cfg)\n");
}

// slapd dereferences the alias on the way; 389 Directory Server does not,
// and the run ends at once as a directory error instead of looping.
class AliasOnThePath : public CBatchFixture, public ::testing::WithParamInterface<Server> {};

INSTANTIATE_TEST_SUITE_P(Servers, AliasOnThePath,
                         ::testing::Values(CSampleDirectory::slapd, CSampleDirectory::ds389),
                         [](const ::testing::TestParamInfo<Server>& testInfo) {
                             return CSampleDirectory::ServerName(testInfo.param);
                         });

// Asks for the entry by way of ou=teknik, an alias. Where the server follows it, the entry comes
// back under its real name in ou=Tekra with status 0. Where it doesn't, the run must stop with
// status 1, no output and the reason as its last line.
TEST_P(AliasOnThePath, EndsTheRunOnEveryServer)
{
    const CSampleDirectory& dir = CSampleDirectory::Shared(GetParam());
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    WriteSettings(dir.Host(), dir.Port());
    const CQuorProcess::SResult result = Run({"--find", "keldorn,teknik,vsk,se"});
    const std::vector<std::string> lines = Lines(result.strErr);
    if (GetParam() == CSampleDirectory::slapd) {
        EXPECT_EQ(result.nStatus, 0) << result.strErr;
        EXPECT_THAT(result.strOut, HasSubstr("dn: cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE\n"));
        return;
    }
    EXPECT_EQ(result.nStatus, 1) << result.strErr;
    EXPECT_EQ(result.strOut, "");
    // Calling back() on an empty vector is undefined, so an empty error output has to end the test
    // here.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Error: The alias ou=teknik,o=vsk,c=se cannot be dereferenced by this server.");
}
