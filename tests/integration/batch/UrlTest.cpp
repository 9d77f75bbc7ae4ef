/*
 * Runs the quor program with a URL and checks its exit status, its messages on stderr and the LDIF
 * on stdout. Rows of a table drive one parameterized test: the sample's address is put into the
 * row's URL, the program runs, and the result is compared with the row. The sample's log then
 * shows whether a refused URL led to a search all the same. A separate test covers a URL given
 * without --url.
 */
#include "CBatchFixture.h"
#include "StrictLdifReader.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAreArray;

namespace {

// quor --url URL against the sample. "{server}" in a URL stands for the
// sample's host:port; such a URL is asked there, and the settings then name
// a server that is down, so that only the URL's server can answer. A URL
// without a host goes to the settings' server, the sample.
struct SUrlCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::string url;
    // In the table, 0 goes with entries found, 1 with a failed search or no match, and 2 with a
    // URL refused before connecting.
    int status;
    // Whole lines that stderr must hold; other lines may stand around them.
    std::vector<std::string> errLines;
    // The complete set of DNs expected on stdout; empty means that stdout must be empty too.
    std::vector<std::string> dns;
};

// The plain TEST_F below shares this fixture but has no parameter, so it must not call GetParam().
class UrlRun : public CBatchFixture, public ::testing::WithParamInterface<SUrlCase> {};

// Written as the output spells them: the comma comes back as \2C, whether the URL escaped it as
// %5C%2C or as %5C2c.
const std::string kJones = "cn=Mary Jones,ou=Sales,o=Acme,c=GB";
const std::string kSmith = "cn=Smith\\2C John,ou=Sales,o=Acme,c=GB";

// Replaces the first placeholder only and returns a text without one unchanged, so expected
// messages can pass through it as well.
std::string Replaced(std::string text, const std::string& server)
{
    const std::size_t at = text.find("{server}");
    if (at != std::string::npos)
        text.replace(at, 8, server);
    return text;
}

} // namespace

TEST_P(UrlRun, ReadsTheEntryOrRunsTheSearchOfTheUrl)
{
    const SUrlCase& c = GetParam();
    CSampleDirectory& dir = CSampleDirectory::Shared();
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    // Must look at the URL of the row, since the placeholder is gone once Replaced has run.
    const bool bOwnServer = c.url.find("{server}") != std::string::npos;
    if (bOwnServer)
        WriteSettings("127.0.0.1", 1);
    else
        UseSample();
    // The directory is shared between tests, so the mark has to come before the run; otherwise the
    // check for no searches would see those of earlier rows.
    dir.MarkLog();
    const std::string server = dir.Host() + ":" + std::to_string(dir.Port());
    const CQuorProcess::SResult result = Run({"--url", Replaced(c.url, server)});
    EXPECT_EQ(result.nStatus, c.status) << result.strErr;
    const std::vector<std::string> lines = Lines(result.strErr);
    for (const std::string& line : c.errLines)
        EXPECT_THAT(lines, Contains(Replaced(line, server))) << result.strErr;
    if (c.dns.empty()) {
        EXPECT_EQ(result.strOut, "");
    } else {
        CStrictLdifReader reader;
        // Stops here on output that does not parse, as its records would say nothing about the
        // search.
        ASSERT_TRUE(reader.Read(result.strOut, true)) << reader.Error() << "\n" << result.strOut;
        std::vector<std::string> dns;
        for (const CStrictLdifReader::SRecord& record : reader.Records())
            dns.push_back(record.strDN);
        // The order is free, but a missing, extra or repeated DN fails: server_alone accepts c=GB
        // before c=SE, yet not a third entry.
        EXPECT_THAT(dns, UnorderedElementsAreArray(c.dns));
    }
    // In these rows either the URL or the settings point at the sample, so a search sent in spite
    // of the refusal would show in its log.
    if (c.status == 2) {
        EXPECT_THAT(result.strErr, Not(HasSubstr("Connecting to the server")));
        EXPECT_THAT(dir.ReceivedSearches(), IsEmpty()) << dir.LogSinceMark();
    } else if (bOwnServer) {
        // Reached with status 0 or 1; the line must name the URL's host and port, not those in the
        // settings.
        EXPECT_THAT(lines, Contains("Connecting to the server: " + server));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlRun,
    ::testing::Values(
        SUrlCase{"base_read", "ldap://{server}/o=Acme,c=GB", 0,
                 {"Searching: (objectClass=*) under o=Acme,c=GB, base", "Added 1 entries."}, {"o=Acme,c=GB"}},
        // The root's own entry has no name: what lies below the root comes.
        SUrlCase{"server_alone", "ldap://{server}", 0, {"Searching: (objectClass=*) under root, one level"},
                 {"c=SE", "c=GB"}},
        SUrlCase{"root_and_a_filter", "ldap://{server}/??base?(c=GB)", 0,
                 {"Searching: (c=GB) under root, one level"}, {"c=GB"}},
        SUrlCase{"base_read_of_a_missing_entry", "ldap://{server}/o=Nowhere,c=GB", 1, {"Error: No such object"}, {}},
        SUrlCase{"one_level", "ldap://{server}/o=Acme,c=GB??one", 0,
                 {"Searching: (objectClass=*) under o=Acme,c=GB, one level"},
                 {"ou=Sales,o=Acme,c=GB", "ou=Research,o=Acme,c=GB"}},
        SUrlCase{"one_level_with_a_filter", "ldap://{server}/c=GB?cn?one?(o=Acme)", 0,
                 {"Searching: (o=Acme) under c=GB, one level"}, {"o=Acme,c=GB"}},
        SUrlCase{"subtree_with_a_filter", "LDAP://{server}/o=Acme,c=GB?cn,mail?SUB?(%26(objectClass=person)(sn=Jo*))",
                 0, {"Searching: (&(objectClass=person)(sn=Jo*)) under o=Acme,c=GB, subtree", "Added 1 entries."},
                 {kJones}},
        SUrlCase{"bare_filter", "ldap://{server}/c=GB??sub?uid=jsmith", 0,
                 {"Searching: (uid=jsmith) under c=GB, subtree"}, {kSmith}},
        // Percent-escapes in the DN and the filter, UTF-8 below them.
        SUrlCase{"escapes_in_the_dn", "ldap://{server}/cn=G%C3%B6ran%20%C3%96berg,ou=Ekonomi,o=VSK,c=SE", 0,
                 {"Searching: (objectClass=*) under cn=G\xC3\xB6ran \xC3\x96" "berg,ou=Ekonomi,o=VSK,c=SE, base"},
                 {"cn=G\xC3\xB6ran \xC3\x96" "berg,ou=Ekonomi,o=VSK,c=SE"}},
        SUrlCase{"escaped_comma_in_the_dn", "ldap://{server}/cn=Smith%5C%2C%20John,ou=Sales,o=Acme,c=GB", 0,
                 {"Searching: (objectClass=*) under cn=Smith\\, John,ou=Sales,o=Acme,c=GB, base"}, {kSmith}},
        SUrlCase{"escapes_in_the_filter", "ldap://{server}/o=VSK,c=SE??sub?(sn=%C3%96berg)", 0,
                 {"Searching: (sn=\xC3\x96" "berg) under o=VSK,c=SE, subtree"},
                 {"cn=G\xC3\xB6ran \xC3\x96" "berg,ou=Ekonomi,o=VSK,c=SE"}},
        SUrlCase{"filter_escape_of_a_filter_escape", "ldap://{server}/c=GB??sub?(cn=Smith%5C2c%20John)", 0,
                 {"Searching: (cn=Smith\\2c John) under c=GB, subtree"}, {kSmith}},
        SUrlCase{"an_extension_that_is_not_critical", "ldap://{server}/o=Acme,c=GB????x-hint=1", 0, {},
                 {"o=Acme,c=GB"}},
        // No host: the settings' server.
        SUrlCase{"no_host", "ldap:///ou=Sales,o=Acme,c=GB??sub?(sn=Jones)", 0,
                 {"Searching: (sn=Jones) under ou=Sales,o=Acme,c=GB, subtree"}, {kJones}},
        SUrlCase{"search_that_matches_nothing", "ldap:///c=GB??sub?(sn=Nobody)", 1, {"No entries found."}, {}},
        // Refused before connecting.
        SUrlCase{"critical_extension_unknown", "ldap://{server}/o=Acme,c=GB??\?\?!x-unknown", 2,
                 {"quor: The URL asks for the extension x-unknown, which Quor does not know."}, {}},
        SUrlCase{"critical_bindname", "ldap:///o=Acme,c=GB??\?\?!bindname=cn=Manager%2Co=Acme%2Cc=GB", 2,
                 {"quor: The URL asks for the extension bindname, which Quor does not know."}, {}},
        SUrlCase{"malformed_scope", "ldap:///o=Acme,c=GB??deep", 2,
                 {"quor: The URL's scope is none of base, one and sub."}, {}},
        SUrlCase{"malformed_filter", "ldap:///o=Acme,c=GB??sub?(cn=a", 2,
                 {"quor: The filter is wrong at character 6: a ')' is missing."}, {}},
        SUrlCase{"malformed_port", "ldap://127.0.0.1:99999/o=Acme,c=GB", 2,
                 {"quor: The URL's port '99999' is not a number from 1 to 65535."}, {}},
        SUrlCase{"malformed_escape", "ldap:///o=Acme%2,c=GB", 2,
                 {"quor: The URL holds a '%' that is not followed by two hexadecimal digits."}, {}},
        SUrlCase{"other_scheme", "ldapi://%2Fvar%2Frun%2Fslapd/o=Acme,c=GB", 2,
                 {"quor: The URL must begin with ldap:// or ldaps://."}, {}}),
    [](const ::testing::TestParamInfo<SUrlCase>& testInfo) { return testInfo.param.name; });

// A URL in place of a document is opened alone; a malformed one goes to the
// window, which says what is wrong (a link that starts Quor has no terminal).
TEST_F(UrlRun, AUrlInPlaceOfADocumentIsOpenedAlone)
{
    // With a running server in the settings, status 2 has to come from the arguments and not from
    // a failed connection.
    UseSample();
    const CQuorProcess::SResult twice = Run({"ldap:///o=Acme,c=GB", "a.qor"});
    EXPECT_EQ(twice.nStatus, 2);
    // The newline in the expected text pins the end of the message, while other output may still
    // surround it.
    EXPECT_THAT(twice.strErr, HasSubstr("quor: a URL is opened alone; 'a.qor' is left over.\n"));
}
