/*
 * Runs the program with --search and compares exit status, standard error and the LDIF records
 * with a table of cases. The parameterized test writes the settings, marks the log of the shared
 * server, runs the program and hands the result to ExpectOutcome. In the table, status 0 goes with
 * entries written, 1 with a search that found nothing or could not be done, and 2 with a command
 * line refused before any connection. A separate test binds with a password file and reaches the
 * same entry by --search and by --url.
 */
#include "CBatchFixture.h"
#include "StrictLdifReader.h"

#include <gmock/gmock.h>

#include <algorithm>

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAreArray;

namespace {

// What a run without a window came to: its exit status, the whole lines
// its standard error holds, and the names of the LDIF records it wrote
// (none: standard output stays empty), or only how many there are when
// the server chooses which.
struct SRunCase {
    const char* name;
    std::vector<std::string> args;
    std::string extraSettings;
    int status;
    // Each one has to appear as a complete line; other lines may stand between them and the order
    // isn't checked.
    std::vector<std::string> errLines;
    // Compared without regard to order, and ignored when nRecords is set.
    std::vector<std::string> dns;
    // Last and with a default, so that only a case that checks a mere count has to give it.
    std::size_t nRecords = 0;
};

// GoogleTest makes the name part of the test's name, so it must be unique in the table and consist
// of letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<SRunCase>& testInfo)
{
    return testInfo.param.name;
}

// Checks a finished run against its case; a usage error asks nothing of the
// server (its log holds no search).
void ExpectOutcome(const SRunCase& c, const CQuorProcess::SResult& result, const CSampleDirectory& dir)
{
    EXPECT_EQ(result.nStatus, c.status) << result.strErr;
    std::vector<std::string> lines;
    std::istringstream in(result.strErr);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    for (const std::string& line : c.errLines)
        EXPECT_THAT(lines, Contains(line)) << result.strErr;
    // Without expected records even a lone "version: 1" line is an error.
    if (c.dns.empty() && c.nRecords == 0) {
        EXPECT_EQ(result.strOut, "");
    } else {
        CStrictLdifReader reader;
        // ASSERT_TRUE returns from this helper only, which therefore has to be void; the caller's
        // test goes on, and the checks below are skipped.
        ASSERT_TRUE(reader.Read(result.strOut, true)) << reader.Error() << "\n" << result.strOut;
        std::vector<std::string> dns;
        for (const CStrictLdifReader::SRecord& record : reader.Records())
            dns.push_back(record.strDN);
        // The count takes precedence: the size limit case expects 3 records and lists no names, as
        // the server may return any three.
        if (c.nRecords > 0)
            EXPECT_EQ(dns.size(), c.nRecords) << result.strOut;
        else
            EXPECT_THAT(dns, UnorderedElementsAreArray(c.dns));
    }
    // The server is shared, so the caller has to mark its log right before the run; otherwise
    // searches of earlier cases could be taken for this one's.
    if (c.status == 2) {
        EXPECT_THAT(result.strErr, Not(HasSubstr("Connecting to the server")));
        EXPECT_THAT(dir.ReceivedSearches(), IsEmpty()) << dir.LogSinceMark();
    }
}

// Also the fixture of a plain TEST_F below, which has no parameter and so must not call GetParam.
class SearchRun : public CBatchFixture, public ::testing::WithParamInterface<SRunCase> {};

const std::string kTryHelp = "Try 'quor --help' for more information.";
// The comma of "Smith, John" is written as the escape \2C, because a bare comma would end the
// value inside a distinguished name.
const std::string kSmith = "cn=Smith\\2C John,ou=Sales,o=Acme,c=GB";
const std::string kJones = "cn=Mary Jones,ou=Sales,o=Acme,c=GB";
// The literal is split after \x96 because 'b' and 'e' are hexadecimal digits too and would be read
// as part of the escape.
const std::string kOberg = "cn=G\xC3\xB6ran \xC3\x96" "berg,ou=Ekonomi,o=VSK,c=SE";

} // namespace

TEST_P(SearchRun, WritesTheEntriesAndEndsWithItsStatus)
{
    const SRunCase& c = GetParam();
    CSampleDirectory& dir = CSampleDirectory::Shared();
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    UseSample(c.extraSettings);
    // Comes after the settings are written and directly before the run, so that ExpectOutcome sees
    // this run's searches alone.
    dir.MarkLog();
    ExpectOutcome(c, Run(c.args), dir);
}

// The positions in filter errors count characters from 1. "(&(cn=a)(sn=b)" has 14, so the missing
// parenthesis is reported at 15, one past the end. In the filter with two two-byte letters the
// backslash is character 7, though it is byte 9. The "base" case also shows that a filter without
// parentheses is logged with them and that the scope word may be in capitals.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchRun,
    ::testing::Values(
        SRunCase{"subtree_by_default", {"--search", "(objectClass=person)", "--base", "ou=Sales,o=Acme,c=GB"}, "", 0,
                 {"Searching: (objectClass=person) under ou=Sales,o=Acme,c=GB, subtree", "Added 2 entries."},
                 {kSmith, kJones}},
        SRunCase{"one_level", {"--search", "(objectClass=*)", "--base", "o=Acme,c=GB", "--scope", "one"}, "", 0,
                 {"Searching: (objectClass=*) under o=Acme,c=GB, one level"},
                 {"ou=Sales,o=Acme,c=GB", "ou=Research,o=Acme,c=GB"}},
        SRunCase{"base", {"--search", "o=*", "--base", "o=Acme,c=GB", "--scope", "BASE"}, "", 0,
                 {"Searching: (o=*) under o=Acme,c=GB, base", "Added 1 entries."}, {"o=Acme,c=GB"}},
        SRunCase{"from_the_root", {"--search", "(|(sn=Jones)(sn=Brown))"}, "", 0,
                 {"Searching: (|(sn=Jones)(sn=Brown)) under root, subtree"},
                 {kJones, "cn=David Brown,ou=Research,o=Acme,c=GB"}},
        SRunCase{"non_ascii_value", {"--search", "(sn=\xC3\x96" "berg)", "--base", "o=VSK,c=SE"}, "", 0,
                 {"Searching: (sn=\xC3\x96" "berg) under o=VSK,c=SE, subtree"}, {kOberg}},
        // The terminal's UTF-8 is Windows-1252 display text there and goes
        // to the server as T.61, which slapd's UTF-8 sample does not hold.
        SRunCase{"non_ascii_value_in_t61_mode", {"--search", "(sn=\xC3\x96" "berg)", "--base", "o=VSK,c=SE"},
                 "charset=T.61\n", 1,
                 {"Searching: (sn=\xC3\x96" "berg) under o=VSK,c=SE, subtree", "No entries found."}, {}},
        // The escapes go as written and find the entry, whose UTF-8 name
        // T.61 mode reads as T.61 text.
        SRunCase{"escaped_value_in_t61_mode", {"--search", "(sn=\\c3\\96berg)", "--base", "o=VSK,c=SE"},
                 "charset=T.61\n", 0, {"Searching: (sn=\\c3\\96berg) under o=VSK,c=SE, subtree"},
                 {"cn=G?ran ?berg,ou=Ekonomi,o=VSK,c=SE"}},
        SRunCase{"cut_by_the_size_limit", {"--search", "(objectClass=person)", "--base", "ou=Tekra,o=VSK,c=SE"},
                 "sizeLimit=3\n", 0,
                 {"Added 3 entries.", "Showing 3 entries: the size limit of Configure Search (3) stopped the rest."},
                 {}, 3},
        SRunCase{"matches_nothing", {"--search", "(sn=Nobody)", "--base", "c=GB"}, "", 1,
                 {"Searching: (sn=Nobody) under c=GB, subtree", "No entries found."}, {}},
        SRunCase{"below_a_missing_entry", {"--search", "(cn=*)", "--base", "ou=Nowhere,o=Acme,c=GB"}, "", 1,
                 {"Error: No such object"}, {}},
        SRunCase{"base_that_is_no_name", {"--search", "(cn=*)", "--base", "Acme"}, "", 1,
                 {"Not searching: 'Acme' is no distinguished name."}, {}},
        // Refused before connecting.
        SRunCase{"malformed_filter", {"--search", "(&(cn=a)(sn=b)"}, "", 2,
                 {"quor: The filter is wrong at character 15: a ')' is missing."}, {}},
        SRunCase{"malformed_filter_counts_characters", {"--search", "(cn=\xC3\xB6\xC3\xB6\\x)"}, "", 2,
                 {"quor: The filter is wrong at character 7: a '\\' in a value is followed by two hexadecimal "
                  "digits (\\5c for '\\' itself)."},
                 {}},
        SRunCase{"empty_filter", {"--search", ""}, "", 2,
                 {"quor: The filter is wrong at character 1: the filter is empty."}, {}},
        SRunCase{"bad_scope_word", {"--search", "(cn=*)", "--scope", "children"}, "", 2,
                 {"quor: --scope takes base, one or sub; 'children' is none of them.", kTryHelp}, {}},
        SRunCase{"base_without_search", {"--browse", "--base", "c=SE"}, "", 2,
                 {"quor: --base and --scope go with --search.", kTryHelp}, {}},
        SRunCase{"scope_without_search", {"--scope", "one"}, "", 2,
                 {"quor: --base and --scope go with --search.", kTryHelp}, {}},
        SRunCase{"search_and_find_together", {"--find", "ek,vsk,se", "--search", "(cn=*)"}, "", 2,
                 {"quor: --find and --search can't be given together.", kTryHelp}, {}},
        SRunCase{"filter_left_over", {"--search", "(cn=a)", "(sn=b)"}, "", 2,
                 {"quor: --search takes its filter as its value; '(sn=b)' is left over.", kTryHelp}, {}}),
    CaseName);

TEST_F(SearchRun, BoundAsTheAdminASearchOrAUrlRuns)
{
    const CSampleDirectory& dir = CSampleDirectory::Shared();
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    UseSample();
    const std::string passwordFile = m_dir / "password";
    // The file ends with a line end that isn't part of the password; the bind succeeds only if the
    // program leaves it out.
    TempDir::Write(passwordFile, dir.Password() + "\n");
    // Replaces the mode the file was created with, so that no access for the group or others is
    // left over from the umask.
    std::filesystem::permissions(passwordFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The URL has no host, so the server has to come from the settings. Its parts are the base
    // c=GB, an empty attribute list, the scope sub and the filter. The --search form gives no base
    // and starts at the root; both reach the same entry.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"--search", "(uid=jsmith)"},
          std::vector<std::string>{"--url", "ldap:///c=GB??sub?(uid=jsmith)"}}) {
        SCOPED_TRACE(command[0]);
        std::vector<std::string> args = command;
        args.insert(args.end(), {"--bind", dir.BindDN(), "--password-file", passwordFile});
        const CQuorProcess::SResult result = Run(args);
        EXPECT_EQ(result.nStatus, 0) << result.strErr;
        // The line end closes the match, so a longer name that merely starts like this one doesn't
        // pass.
        EXPECT_THAT(result.strOut, HasSubstr("dn: " + kSmith + "\n"));
        EXPECT_THAT(Lines(result.strErr), Contains("Binding to the server as: " + dir.BindDN()));
    }
}
