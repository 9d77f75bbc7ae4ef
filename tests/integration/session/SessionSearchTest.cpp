/*
 * Tests filter and URL searches end to end: a session sends them to a sample directory or a
 * scripted responder, and the entries land in a document whose messages serve as the log. The
 * fixtures open the connection and then clear the messages and mark the server's log, so a test
 * sees just its own search. Tests then compare the return value, the stored DNs, the messages and
 * what the server received. Cancelling works through the host's poll hook, which runs while a
 * search is under way. The last test builds its own session, because it reads the raw bytes that
 * arrive at the responder.
 */
#include "CSessionFixture.h"
#include "model/CEntry.h"
#include "session/CLdapUrl.h"
#include "support/CScopedCharset.h"
#include "support/CScriptedResponder.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <set>

#include <unistd.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

namespace {

// Filter searches on the sample (suffix "", the countries below the root).
class SearchTest : public CSessionFixture {
protected:
    // The order matters: opening comes first, then messages, list updates and the log mark are
    // reset, so whatever opening produced is not counted. A failed ASSERT here makes GoogleTest
    // skip the test body, so no test runs against a directory that did not start.
    void SetUp() override
    {
        ASSERT_TRUE(Dir().IsRunning()) << Dir().ErrorText();
        ASSERT_TRUE(Open(Dir()));
        m_doc.ClearMessages();
        m_listUpdates.clear();
        Dir().MarkLog();
    }

    // The directory is shared between tests, so its log can hold earlier traffic. Reading it is
    // meaningful only from the mark that SetUp places.
    static CSampleDirectory& Dir() { return CSampleDirectory::Shared(); }

    // The index is not checked, so a caller must first assert that the document holds that entry.
    // The types come back in stored order, which is why the caller compares them without regard to
    // order.
    std::vector<std::string> AttributeTypes(int entry) const
    {
        std::vector<std::string> types;
        for (const auto& attribute : m_doc.m_entries[entry]->m_attributes)
            types.push_back(attribute.m_strType);
        return types;
    }

    // As a member it is built before SetUp opens the session and destroyed after the test ends, so
    // the whole test runs under UTF-8, the encoding of the byte escapes in the expected strings.
    CScopedCharset m_charset{CCharset::utf8};
};

struct SSearchCase {
    // Becomes the suffix of the GoogleTest name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::string base;
    int scope;
    std::string filter;
    // Its size is also the expected return value of the search, so an empty list means that 0 is
    // expected. The order does not matter.
    std::vector<std::string> dns;
    // The log's lines after the search's own first line.
    std::string firstLine;
    // Compared in order and in full: one additional message from the search fails the case.
    std::vector<std::string> after;
};

// Adds only the parameter interface, since SearchTest already brings in the GoogleTest base class;
// TestWithParam would bring in a second one.
class SearchCaseTest : public SearchTest, public ::testing::WithParamInterface<SSearchCase> {};

// Runs one row of the table through SearchByFilter and checks it from both ends: what the document
// and log hold, and what the server says it was asked.
TEST_P(SearchCaseTest, FindsWhatTheFilterMatchesAtItsScope)
{
    const SSearchCase& c = GetParam();
    const int received = m_session.SearchByFilter(c.base, c.scope, c.filter, false);
    EXPECT_EQ(received, static_cast<int>(c.dns.size()));
    EXPECT_THAT(EntryDNs(), UnorderedElementsAreArray(c.dns));
    // Must stop the test when it fails: front() and begin() + 1 below are undefined on an empty
    // list.
    ASSERT_FALSE(m_doc.m_messages.empty());
    EXPECT_EQ(m_doc.m_messages.front(), c.firstLine);
    EXPECT_THAT(std::vector<std::string>(m_doc.m_messages.begin() + 1, m_doc.m_messages.end()),
                ElementsAreArray(c.after));
    // One request, at the base and scope asked for.
    const auto searches = Dir().ReceivedSearches();
    // Exactly one request also guards the index below. On this directory even a search from the
    // root goes out as a single search, unlike on the deployed one.
    ASSERT_EQ(searches.size(), 1u) << Dir().LogSinceMark();
    EXPECT_EQ(searches[0].nScope, c.scope);
    EXPECT_FALSE(m_session.HasFailed());
}

// The comma inside the name is written as the hex pair \2C, since a bare comma would end the RDN.
// DNs are compared as plain text, so the spelling must match the stored one, capital C included.
const std::string kSmith = "cn=Smith\\2C John,ou=Sales,o=Acme,c=GB";
const std::string kJones = "cn=Mary Jones,ou=Sales,o=Acme,c=GB";

// The log shows the base as typed but the filter tidied: base "o=Acme, c=GB" keeps its blank in
// the message while the entry's DN has none, " sn=Jones " is logged as "(sn=Jones)", and an empty
// base reads "root". Literals such as "\x96" "berg" are split because a hex escape swallows
// following hex digits, and b and e are such digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchCaseTest,
    ::testing::Values(
        SSearchCase{"subtree", "ou=Sales,o=Acme,c=GB", LDAP_SCOPE_SUBTREE, "(objectClass=person)", {kSmith, kJones},
                    "Searching: (objectClass=person) under ou=Sales,o=Acme,c=GB, subtree", {"Added 2 entries."}},
        SSearchCase{"one_level", "o=Acme,c=GB", LDAP_SCOPE_ONELEVEL, "(ou=*)",
                    {"ou=Sales,o=Acme,c=GB", "ou=Research,o=Acme,c=GB"},
                    "Searching: (ou=*) under o=Acme,c=GB, one level", {"Added 2 entries."}},
        // One level leaves the entries further down out.
        SSearchCase{"one_level_stops_at_its_level", "o=Acme,c=GB", LDAP_SCOPE_ONELEVEL, "(objectClass=person)", {},
                    "Searching: (objectClass=person) under o=Acme,c=GB, one level", {"No entries found."}},
        SSearchCase{"base", "o=Acme, c=GB", LDAP_SCOPE_BASE, "(l=London)", {"o=Acme,c=GB"},
                    "Searching: (l=London) under o=Acme, c=GB, base", {"Added 1 entries."}},
        SSearchCase{"base_that_the_filter_does_not_match", "o=Acme,c=GB", LDAP_SCOPE_BASE, "(l=Cambridge)", {},
                    "Searching: (l=Cambridge) under o=Acme,c=GB, base", {"No entries found."}},
        SSearchCase{"subtree_from_the_root", "", LDAP_SCOPE_SUBTREE, "(&(objectClass=person)(sn=Brown*))",
                    {"cn=David Brown,ou=Research,o=Acme,c=GB", "cn=Susan Browning,ou=Research,o=Acme,c=GB"},
                    "Searching: (&(objectClass=person)(sn=Brown*)) under root, subtree", {"Added 2 entries."}},
        SSearchCase{"one_level_below_the_root", "", LDAP_SCOPE_ONELEVEL, "(c=SE)", {"c=SE"},
                    "Searching: (c=SE) under root, one level", {"Added 1 entries."}},
        // A bare item, as ldapsearch takes it; blanks between filters go.
        SSearchCase{"bare_item", "c=GB", LDAP_SCOPE_SUBTREE, " sn=Jones ", {kJones},
                    "Searching: (sn=Jones) under c=GB, subtree", {"Added 1 entries."}},
        SSearchCase{"blanks_between_filters", "c=GB", LDAP_SCOPE_SUBTREE, "(| (sn=Jones) (sn=Smith) )",
                    {kSmith, kJones}, "Searching: (|(sn=Jones)(sn=Smith)) under c=GB, subtree",
                    {"Added 2 entries."}},
        // Values in other scripts, written or escaped.
        SSearchCase{"non_ascii_value", "c=SE", LDAP_SCOPE_SUBTREE, "(sn=\xC3\x96" "berg)",
                    {"cn=G\xC3\xB6ran \xC3\x96" "berg,ou=Ekonomi,o=VSK,c=SE"},
                    "Searching: (sn=\xC3\x96" "berg) under c=SE, subtree", {"Added 1 entries."}},
        SSearchCase{"cyrillic_substring", "ou=International,o=VSK,c=SE", LDAP_SCOPE_SUBTREE,
                    "(cn=\xD0\x90\xD0\xBD\xD0\xBD\xD0\xB0*)",
                    {"cn=\xD0\x90\xD0\xBD\xD0\xBD\xD0\xB0 \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2\xD0\xB0,"
                     "ou=International,o=VSK,c=SE"},
                    "Searching: (cn=\xD0\x90\xD0\xBD\xD0\xBD\xD0\xB0*) under ou=International,o=VSK,c=SE, subtree",
                    {"Added 1 entries."}},
        SSearchCase{"escaped_value", "c=GB", LDAP_SCOPE_SUBTREE, "(cn=Smith\\2c John)", {kSmith},
                    "Searching: (cn=Smith\\2c John) under c=GB, subtree", {"Added 1 entries."}},
        SSearchCase{"escaped_utf8_value", "c=SE", LDAP_SCOPE_SUBTREE, "(sn=\\c3\\96berg)",
                    {"cn=G\xC3\xB6ran \xC3\x96" "berg,ou=Ekonomi,o=VSK,c=SE"},
                    "Searching: (sn=\\c3\\96berg) under c=SE, subtree", {"Added 1 entries."}},
        SSearchCase{"negation", "ou=Research,o=Acme,c=GB", LDAP_SCOPE_SUBTREE,
                    "(&(objectClass=person)(!(sn=Browning)))", {"cn=David Brown,ou=Research,o=Acme,c=GB"},
                    "Searching: (&(objectClass=person)(!(sn=Browning))) under ou=Research,o=Acme,c=GB, subtree",
                    {"Added 1 entries."}},
        SSearchCase{"extensible_match_on_the_dn", "o=Acme,c=GB", LDAP_SCOPE_SUBTREE, "(ou:dn:=Research)",
                    {"ou=Research,o=Acme,c=GB", "cn=David Brown,ou=Research,o=Acme,c=GB",
                     "cn=Susan Browning,ou=Research,o=Acme,c=GB"},
                    "Searching: (ou:dn:=Research) under o=Acme,c=GB, subtree", {"Added 3 entries."}}),
    [](const ::testing::TestParamInfo<SSearchCase>& testInfo) { return testInfo.param.name; });

// The filter and base are checked before anything is sent: the call returns 0, logs one line
// giving the reason, and leaves the connection open.
TEST_F(SearchTest, AWrongFilterOrBaseIsLoggedAndNothingIsSent)
{
    // Positions count from 1 and in characters, not bytes. "(cn=a" has 5 characters, so the
    // missing ')' is reported at 6, one past the end. In the third row the two-byte ö is character
    // 5, so the stray '(' is 6, though it is the seventh byte.
    const struct {
        std::string base;
        std::string filter;
        std::string line;
    } cases[] = {
        {"c=GB", "(cn=a", "Not searching: The filter is wrong at character 6: a ')' is missing."},
        {"c=GB", "(&(cn=a)(sn=b)))", "Not searching: The filter is wrong at character 16: nothing may follow the "
                                     "filter's last ')'."},
        {"c=GB", "(cn=\xC3\xB6(", "Not searching: The filter is wrong at character 6: a '(' in a value must be "
                                  "written \\28."},
        {"c=GB", "", "Not searching: The filter is wrong at character 1: the filter is empty."},
        {"Acme", "(cn=*)", "Not searching: 'Acme' is no distinguished name."},
        {"o=Acme,,c=GB", "(cn=*)", "Not searching: 'o=Acme,,c=GB' is no distinguished name."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter + " under " + c.base);
        // Without this the lines of earlier rows would remain, and the match on a single line
        // would fail from the second row on.
        m_doc.ClearMessages();
        EXPECT_EQ(m_session.SearchByFilter(c.base, LDAP_SCOPE_SUBTREE, c.filter, false), 0);
        EXPECT_THAT(m_doc.m_messages, ElementsAre(c.line));
    }
    EXPECT_EQ(m_doc.m_nEntries, 0);
    // The server's log holds no search at all.
    EXPECT_THAT(Dir().ReceivedSearches(), IsEmpty()) << Dir().LogSinceMark();
    EXPECT_TRUE(m_session.IsConnected());
}

TEST_F(SearchTest, TheAttributeListOrEveryUserAttributeIsRead)
{
    // Host and document are declared before the session built on them, so they are destroyed after
    // it. The attribute list is set on this local session, leaving that of m_session alone.
    CTestSessionHost host;
    CQuorDoc doc;
    doc.OnNewDocument();
    CLdapSession session(host, doc);
    ASSERT_TRUE(session.OpenAndBind(Dir().Host(), Dir().Port(), false, "", "", 0, 0));
    // The part after the comma is the name under which the attribute is looked up in the stored
    // entry below.
    ASSERT_TRUE(session.SetAttributeList({"commonName,cn", "surname,sn"}));
    EXPECT_EQ(session.SearchByFilter(kJones, LDAP_SCOPE_BASE, "(objectClass=*)", false), 1);
    ASSERT_EQ(doc.m_nEntries, 1);
    EXPECT_NE(doc.m_entries[0]->FindAttribute("sn"), nullptr);
    EXPECT_EQ(doc.m_entries[0]->FindAttribute("mail"), nullptr);
    // The last argument set to true overrides the list: mail and title, absent from it, now
    // arrive. The count stays 1 after searching for the same entry again, so m_entries[0] is the
    // newly read one.
    EXPECT_EQ(session.SearchByFilter(kJones, LDAP_SCOPE_BASE, "(objectClass=*)", true), 1);
    ASSERT_EQ(doc.m_nEntries, 1);
    EXPECT_NE(doc.m_entries[0]->FindAttribute("mail"), nullptr);
    EXPECT_NE(doc.m_entries[0]->FindAttribute("title"), nullptr);
    session.Unbind();
}

TEST_F(SearchTest, CancelKeepsTheEntriesAlreadyStored)
{
    // Cancels from inside the running search, at the first poll that finds a stored entry. The
    // expected result of exactly 1 therefore also requires a poll before a second entry is stored.
    m_host.m_onPoll = [this](int) {
        if (m_doc.m_nEntries > 0)
            m_session.Cancel();
    };
    EXPECT_EQ(m_session.SearchByFilter("ou=Tekra,o=VSK,c=SE", LDAP_SCOPE_SUBTREE, "(objectClass=person)", false), 1);
    // Removes the hook so that no later poll can cancel again through the captured pointer.
    m_host.m_onPoll = nullptr;
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Searching: (objectClass=person) under ou=Tekra,o=VSK,c=SE, subtree", "Added 1 entries.",
                            "Search aborted."));
    EXPECT_EQ(m_doc.m_nEntries, 1);
    // The entry kept is still reported to the list, although the search was aborted.
    EXPECT_THAT(m_listUpdates, ElementsAre(std::make_pair(0, 1)));
}

// A kept connection takes the limits of the command that finds it.
TEST_F(SearchTest, TheSizeLimitOfTheCommandReachesAKeptConnection)
{
    // Opens the already open session again, this time with a size limit of 3, the number the last
    // message quotes.
    ASSERT_TRUE(m_session.OpenAndBind(Dir().Host(), Dir().Port(), false, "", "", 3, 0));
    // Reaching the limit is not a total failure: the 3 entries that came before the server's error
    // are kept and counted.
    EXPECT_EQ(m_session.SearchByFilter("ou=Tekra,o=VSK,c=SE", LDAP_SCOPE_ONELEVEL, "(objectClass=person)", false), 3);
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Searching: (objectClass=person) under ou=Tekra,o=VSK,c=SE, one level", "Added 3 entries.",
                            "Error: Size limit exceeded",
                            "Showing 3 entries: the size limit of Configure Search (3) stopped the rest."));
    EXPECT_TRUE(m_session.WasResultCut());
    // And the next command's limit (none) is taken as well.
    ASSERT_TRUE(m_session.OpenAndBind(Dir().Host(), Dir().Port(), false, "", "", 0, 0));
    m_doc.ClearMessages();
    // The same search now brings more than 20 entries, so the earlier 3 came from the limit and
    // not from the data. WasResultCut must also fall back to false, as it describes the latest
    // search.
    EXPECT_GT(m_session.SearchByFilter("ou=Tekra,o=VSK,c=SE", LDAP_SCOPE_ONELEVEL, "(objectClass=person)", false),
              20);
    EXPECT_FALSE(m_session.WasResultCut());
}

TEST_F(SearchTest, AUrlReadsItsEntryOrRunsItsSearchWithItsAttributes)
{
    CLdapUrl url;
    std::string reason;
    // Names attributes but neither scope nor filter, so the defaults apply: base scope and
    // (objectClass=*), as the logged line shows. %20 is decoded to a blank before the DN is used.
    ASSERT_TRUE(CLdapUrl::Parse("ldap:///cn=Mary%20Jones,ou=Sales,o=Acme,c=GB?mail,sn", url, reason)) << reason;
    EXPECT_EQ(m_session.SearchURL(url), 1);
    ASSERT_EQ(m_doc.m_nEntries, 1);
    EXPECT_THAT(AttributeTypes(0), UnorderedElementsAreArray({"mail", "sn"}));
    EXPECT_EQ(m_doc.m_messages.front(), "Searching: (objectClass=*) under " + kJones + ", base");

    m_doc.ClearDocument();
    m_doc.ClearMessages();
    // Reuses the same url object, so parsing must replace the earlier fields: were mail and sn
    // left over, telephoneNumber would be missing below. The empty part between the question marks
    // is the attribute list, and %C3%96 decodes to the UTF-8 bytes of Ö.
    ASSERT_TRUE(CLdapUrl::Parse("ldap:///o=VSK,c=SE??sub?(sn=%C3%96berg)", url, reason)) << reason;
    EXPECT_EQ(m_session.SearchURL(url), 1);
    EXPECT_EQ(m_doc.m_messages.front(), "Searching: (sn=\xC3\x96" "berg) under o=VSK,c=SE, subtree");
    // No attributes named: the attribute list is read.
    EXPECT_THAT(EntryDNs(), ElementsAre("cn=G\xC3\xB6ran \xC3\x96" "berg,ou=Ekonomi,o=VSK,c=SE"));
    EXPECT_NE(m_doc.m_entries[0]->FindAttribute("telephoneNumber"), nullptr);
}

// A server whose tree starts below the root (dc=example,dc=org and
// dc=example,dc=com): the root's searches are made at each naming context,
// paged past the server's limit.
class SearchDeployedTest : public CSessionFixture {
protected:
    // Resets in the same order as SearchTest, but leaves m_listUpdates alone and sets no character
    // set. A test added here that relies on either must see to it itself.
    void SetUp() override
    {
        ASSERT_TRUE(Dir().IsRunning()) << Dir().ErrorText();
        ASSERT_TRUE(Open(Dir()));
        m_doc.ClearMessages();
        Dir().MarkLog();
    }

    static CSampleDirectory& Dir() { return CSampleDirectory::SharedDeployed(); }
};

constexpr const char* kStaff = "ou=Staff,dc=example,dc=org";
// The expected message below spells out 2000 as text, so both must change together.
constexpr int kStaffSize = 2000;

TEST_F(SearchDeployedTest, TheRootIsSearchedAtEachNamingContext)
{
    // Two naming contexts are searched, yet the user sees one search: one "Searching" line, and
    // one total that adds up the entries of both.
    EXPECT_EQ(m_session.SearchByFilter("", LDAP_SCOPE_SUBTREE, "(ou=People)", false), 2)
        << ::testing::PrintToString(m_doc.m_messages);
    EXPECT_THAT(EntryDNs(), UnorderedElementsAreArray({"ou=People,dc=example,dc=com", "ou=People,dc=example,dc=org"}));
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Searching: (ou=People) under root, subtree", "Added 2 entries."));
    const std::vector<std::string> bases = Dir().ReceivedBases();
    // A set, because a base may be asked more than once. An empty base among the requests would
    // add "" to the set and fail the comparison.
    EXPECT_EQ(std::set<std::string>(bases.begin(), bases.end()),
              (std::set<std::string>{"dc=example,dc=com", "dc=example,dc=org"}));
}

TEST_F(SearchDeployedTest, APagedSearchBringsEveryEntryPastTheServerLimit)
{
    EXPECT_EQ(m_session.SearchByFilter(kStaff, LDAP_SCOPE_ONELEVEL, "(cn=*)", false), kStaffSize);
    EXPECT_THAT(m_doc.m_messages, ElementsAre(std::string("Searching: (cn=*) under ") + kStaff + ", one level",
                                              "Added 2000 entries."));
    std::vector<CSampleDirectory::SSearch> pages;
    // Keeps only requests at the staff base, so that other searches do not count as pages.
    for (const auto& search : Dir().ReceivedSearches()) {
        if (search.strBase == kStaff)
            pages.push_back(search);
    }
    // With at most 500 entries a page, 2000 entries need at least 4 pages. More are allowed, for
    // instance an empty last one.
    ASSERT_GE(pages.size(), 4u);
    for (const auto& page : pages) {
        EXPECT_EQ(page.strFilter, "(cn=*)");
        // Code 0 is LDAP success: every page must end normally, not by running into a size limit.
        EXPECT_EQ(page.nCode, 0);
        EXPECT_LE(page.nEntries, 500);
    }
}

TEST_F(SearchDeployedTest, CancelDuringTheSecondPageAbandonsIt)
{
    m_host.m_onPoll = [this](int) {
        // The first page ends at 500 entries at most, so a count above 600 means that a later page
        // is already arriving.
        if (m_session.GetEntriesReceived() > 600)
            m_session.Cancel();
    };
    const int received = m_session.SearchByFilter(kStaff, LDAP_SCOPE_SUBTREE, "(objectClass=person)", false);
    m_host.m_onPoll = nullptr;
    // Only bounds are checked, as the exact count depends on when the poll runs.
    EXPECT_GT(received, 500);
    EXPECT_LT(received, kStaffSize);
    EXPECT_EQ(m_doc.m_messages.back(), "Search aborted.");
    // LDAP sends no reply to an abandon request, so the only evidence is the server's log, which
    // may lag behind. Waits at most 50 times 20 ms, one second in all, and stops as soon as it
    // appears.
    for (int i = 0; i < 50 && Dir().ReceivedAbandons().empty(); ++i)
        usleep(20000);
    EXPECT_FALSE(Dir().ReceivedAbandons().empty()) << Dir().LogSinceMark();
}

// What goes to the server, byte for byte: in T.61 mode the display text
// becomes T.61, the escapes stay as written.
TEST(SearchBytesTest, FilterAndBaseGoInTheDirectoryCharacterSet)
{
    CScriptedResponder responder;
    ASSERT_TRUE(responder.IsRunning());
    // Set before the session is opened and kept to the end of the test, so both the sending and
    // the comparison happen in T.61 mode.
    const CScopedCharset charset(CCharset::t61);
    CTestSessionHost host;
    CQuorDoc doc;
    doc.OnNewDocument();
    CLdapSession session(host, doc);
    ASSERT_TRUE(session.OpenAndBind(responder.Host(), responder.Port(), false, "", "", 0, 0));
    ASSERT_TRUE(session.SetAttributeList({"cn"}));
    // Takes and drops the requests made while opening, so that the loop below sees those of the
    // search.
    responder.TakeRequests();
    // Windows-1252 "Ö" and "ö"; the escapes are UTF-8 bytes that stay so.
    session.SearchByFilter("o=K\xF6ln,c=DE", LDAP_SCOPE_SUBTREE, "(|(sn=\xD6" "berg)(sn=\\c3\\96berg))", false);
    std::vector<CScriptedResponder::SRequest> searches;
    for (const auto& request : responder.TakeRequests()) {
        if (request.kind == CScriptedResponder::Search)
            searches.push_back(request);
    }
    ASSERT_EQ(searches.size(), 1u);
    // T.61 puts the diaeresis before its letter: the single byte F6 (ö) becomes C8 followed by
    // "o".
    EXPECT_EQ(searches[0].strDN, "o=K\xC8oln,c=DE");
    // Both ways of writing Ö meet here: the typed D6 is converted to C8 and "O", while the escaped
    // \c3\96 arrives as the bytes C3 96, untouched by the conversion.
    EXPECT_EQ(searches[0].strFilter, "(|(sn=\xC8Oberg)(sn=\xC3\x96" "berg))");
    EXPECT_EQ(searches[0].nScope, LDAP_SCOPE_SUBTREE);
    EXPECT_EQ(doc.m_messages.back(), "No entries found.");
    session.Unbind();
}

} // namespace
