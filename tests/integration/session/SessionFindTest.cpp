#include "CSessionFixture.h"

#include "model/Charset.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Contains;
using ::testing::Not;

namespace {

class FindTest : public CSessionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir().IsRunning()) << Dir().ErrorText();
        ASSERT_TRUE(Open(Dir()));
        m_doc.ClearMessages();
        // The mark hides the requests of earlier tests and of the bind above, so the expected
        // lists start with the first lookup of the test.
        Dir().MarkLog();
    }

    static CSampleDirectory& Dir() { return CSampleDirectory::Shared(); }

    std::vector<std::string> Values(const CEntry& entry, const std::string& type) const
    {
        std::vector<std::string> values;
        entry.GetValues(type, values);
        return values;
    }

    // The alias dereferencing of the search requests since the mark, in
    // order, as slapd logs it ("deref=0").
    static std::vector<int> ReceivedDerefs()
    {
        std::vector<int> derefs;
        std::istringstream log(Dir().LogSinceMark());
        std::string line;
        while (std::getline(log, line)) {
            // The leading space makes sure that a whole field is matched. The search text is seven
            // characters long, so at + 7 is the first digit, and atoi stops at the blank after the
            // number: " deref=2 " gives 2.
            const std::size_t at = line.find(" deref=");
            // Both parts have to be present, so log lines that are not search requests add nothing
            // and the list stays in step with ReceivedBases.
            if (line.find(" SRCH base=") != std::string::npos && at != std::string::npos)
                derefs.push_back(std::atoi(line.c_str() + at + 7));
        }
        return derefs;
    }
};

TEST_F(FindTest, ContinuesBelowTheMatchedPartAndStoresTheEntry)
{
    ASSERT_TRUE(m_session.SearchFor(false, "keldorn,tekra,vsk,se"));
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Searching for: keldorn,tekra,vsk,se",
                                              "Searching (exact) for: keldorn under ou=Tekra,o=VSK,c=SE",
                                              "Found: cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE",
                                              "Retrieving attributes.", "Added."));
    // Three searches and no more: the whole name as typed; the level search
    // below the part the server matched, as the server wrote it; the read.
    // The matched part is not read to see whether it is an alias, since the
    // level search found an entry below it.
    EXPECT_THAT(Dir().ReceivedBases(), ElementsAre("cn=keldorn,ou=tekra,o=vsk,c=se", "ou=Tekra,o=VSK,c=SE",
                                                   "cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE"));
    EXPECT_THAT(Dir().ReceivedFilters(),
                ElementsAre("(objectClass=*)", "(|(cn=keldorn)(sn=keldorn)(ou=keldorn)(l=keldorn))", "(objectClass=*)"));
    const auto searches = Dir().ReceivedSearches();
    ASSERT_EQ(searches.size(), 3u);
    EXPECT_EQ(searches[0].nScope, LDAP_SCOPE_BASE);
    EXPECT_EQ(searches[1].nScope, LDAP_SCOPE_ONELEVEL);
    EXPECT_EQ(searches[2].nScope, LDAP_SCOPE_BASE);

    ASSERT_EQ(m_doc.m_nEntries, 1);
    const CEntry& entry = *m_doc.m_entries[0];
    EXPECT_EQ(entry.m_dn.Format(1), "cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE");
    EXPECT_EQ(entry.m_bCommonName, 1);
    EXPECT_THAT(Values(entry, "cn"), ElementsAre("Erik Keldorn", "Keldorn"));
    EXPECT_THAT(Values(entry, "telephoneNumber"), ElementsAre("+46 8 555 010 01", "+46 70 555 01 01"));
    EXPECT_THAT(Values(entry, "title"), ElementsAre("Systems architect"));
    // Only the attributes of the list were asked for.
    EXPECT_EQ(entry.FindAttribute("displayName"), nullptr);

    m_doc.ClearMessages();
    ASSERT_TRUE(m_session.SearchFor(false, "keldorn,tekra,vsk,se"));
    EXPECT_EQ(m_doc.m_messages.back(), "Replaced.");
    EXPECT_EQ(m_doc.m_nEntries, 1);
}

TEST_F(FindTest, ResolvesLevelByLevelAndGrowsTheNameBySubtreeMatches)
{
    // stockholm is the l of o=VSK; keldorn lies two levels below it.
    ASSERT_TRUE(m_session.SearchFor(false, "keldorn,stockholm,se"));
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Searching for: keldorn,stockholm,se", "Searching (exact) for: stockholm under c=SE",
                            "Found: o=VSK,c=SE", "Searching (exact) for: keldorn under o=VSK,c=SE",
                            "Found: cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE", "Retrieving attributes.", "Added."));
    // A lookup's matched part is read, to see whether it is an alias, only
    // when the one-level search below it finds nothing: o=VSK, before the
    // subtree search.
    EXPECT_THAT(Dir().ReceivedFilters(),
                ElementsAre("(objectClass=*)", "(|(o=stockholm)(l=stockholm)(st=stockholm)(cn=stockholm))",
                            "(objectClass=*)", "(|(cn=keldorn)(sn=keldorn)(ou=keldorn)(l=keldorn))",
                            "(objectClass=*)", "(|(cn=keldorn)(sn=keldorn)(ou=keldorn)(l=keldorn))",
                            "(objectClass=*)"));
    EXPECT_THAT(Dir().ReceivedBases(),
                ElementsAre("cn=keldorn,o=stockholm,c=se", "c=SE", "cn=keldorn,o=VSK,c=SE", "o=VSK,c=SE",
                            "o=VSK,c=SE", "o=VSK,c=SE", "cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE"));
    ASSERT_EQ(m_doc.m_nEntries, 1);
    EXPECT_EQ(m_doc.m_entries[0]->m_dn.GetSize(), 4);
}

TEST_F(FindTest, TypedDNIsFoundByTheFirstLookup)
{
    ASSERT_TRUE(m_session.SearchFor(false, "cn=Mary Jones, ou=Sales, o=Acme, c=GB"));
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Searching for: cn=Mary Jones, ou=Sales, o=Acme, c=GB",
                                              "Found: cn=Mary Jones,ou=Sales,o=Acme,c=GB", "Retrieving attributes.",
                                              "Added."));
    // Two requests are enough: the lookup of the whole name and the read of the attributes. There
    // is no alias check, since that follows a partial match.
    EXPECT_THAT(Dir().ReceivedFilters(), ElementsAre("(objectClass=*)", "(objectClass=*)"));
    ASSERT_EQ(m_doc.m_nEntries, 1);
    EXPECT_EQ(m_doc.m_entries[0]->m_dn.Format(1), "cn=Mary Jones,ou=Sales,o=Acme,c=GB");
}

TEST_F(FindTest, PartialMatchOfTwoComponentsContinuesAtLevelTwo)
{
    // The server matches o=VSK,c=SE; "stockholm" then names the unit by its l.
    ASSERT_TRUE(m_session.SearchFor(false, "keldorn,stockholm,vsk,se"));
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Searching for: keldorn,stockholm,vsk,se",
                            "Searching (exact) for: stockholm under o=VSK,c=SE", "Found: ou=Tekra,o=VSK,c=SE",
                            "Searching (exact) for: keldorn under ou=Tekra,o=VSK,c=SE",
                            "Found: cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE", "Retrieving attributes.", "Added."));
    EXPECT_THAT(Dir().ReceivedFilters(),
                ElementsAre("(objectClass=*)", "(|(ou=stockholm)(l=stockholm)(cn=stockholm))", "(objectClass=*)",
                            "(|(cn=keldorn)(sn=keldorn)(ou=keldorn)(l=keldorn))", "(objectClass=*)"));
}

TEST_F(FindTest, AliasOnThePathIsFollowedToTheEntryBehindIt)
{
    // ou=Teknik is an alias of ou=Tekra: slapd answers the lookup with no
    // such object and the alias as the matched part.
    ASSERT_TRUE(m_session.SearchFor(false, "keldorn,teknik,vsk,se"));
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Searching for: keldorn,teknik,vsk,se",
                            "Searching (exact) for: keldorn under ou=Teknik,o=VSK,c=SE",
                            "Dereferencing: ou=Teknik,o=VSK,c=SE", "Dereferenced to: ou=Tekra,o=VSK,c=SE",
                            "Searching (exact) for: keldorn under ou=Tekra,o=VSK,c=SE",
                            "Found: cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE", "Retrieving attributes.", "Added."));
    // Nothing lies below the matched part, so it is read as it is, then
    // dereferenced; the rest of the name is looked up below the target
    // without dereferencing again, and the target, a unit, is not read.
    EXPECT_THAT(Dir().ReceivedBases(),
                ElementsAre("cn=keldorn,ou=teknik,o=vsk,c=se", "ou=Teknik,o=VSK,c=SE", "ou=Teknik,o=VSK,c=SE",
                            "ou=Teknik,o=VSK,c=SE", "cn=keldorn,ou=Tekra,o=VSK,c=SE", "ou=Tekra,o=VSK,c=SE",
                            "cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE"));
    EXPECT_THAT(ReceivedDerefs(), ElementsAre(LDAP_DEREF_NEVER, LDAP_DEREF_NEVER, LDAP_DEREF_NEVER,
                                              LDAP_DEREF_FINDING, LDAP_DEREF_NEVER, LDAP_DEREF_NEVER,
                                              LDAP_DEREF_NEVER));
    const auto searches = Dir().ReceivedSearches();
    ASSERT_EQ(searches.size(), 7u);
    EXPECT_EQ(searches[1].nScope, LDAP_SCOPE_ONELEVEL);
    EXPECT_EQ(searches[1].nEntries, 0);
    EXPECT_EQ(searches[2].nScope, LDAP_SCOPE_BASE);
    ASSERT_EQ(m_doc.m_nEntries, 1);
    EXPECT_EQ(m_doc.m_entries[0]->m_dn.Format(1), "cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE");
}

TEST_F(FindTest, EscapedNameIsFoundAgainByTheTextOfTheUFNBox)
{
    // The wildcard reaches the entry without typing its comma, which gives the loop below a stored
    // name to work from.
    ASSERT_TRUE(m_session.SearchFor(false, "smith*,sales,acme,gb"));
    ASSERT_EQ(m_doc.m_nEntries, 1);
    // Stored as the server wrote it, shown as the person wrote it.
    EXPECT_EQ(m_doc.m_entries[0]->m_dn.Format(1), "cn=Smith\\2C John,ou=Sales,o=Acme,c=GB");
    EXPECT_EQ(m_doc.GetRowText(0), "Smith, John, Sales, Acme, GB");

    // What the document puts in the UFN box, without and with types, finds
    // the same entry by the whole-name lookup.
    for (const bool bTypes : {false, true}) {
        // The text comes from the document and not from a literal, so the test covers the round
        // trip from stored name to box and back.
        const std::string text = m_doc.GetRowDN(0, bTypes);
        SCOPED_TRACE(text);
        m_doc.ClearMessages();
        Dir().MarkLog();
        ASSERT_TRUE(m_session.SearchFor(false, text));
        // No level search appears in the log, which shows that the text was parsed into the exact
        // name. "Replaced." shows that it is the same entry.
        EXPECT_THAT(m_doc.m_messages,
                    ElementsAre("Searching for: " + text, "Found: cn=Smith\\2C John,ou=Sales,o=Acme,c=GB",
                                "Retrieving attributes.", "Replaced."));
        EXPECT_EQ(m_doc.m_nEntries, 1);
    }
    // The quotes keep the comma inside the value. Without them the text would split into five
    // components and the lookup would fail.
    EXPECT_EQ(m_doc.GetRowDN(0, false), "\"Smith, John\", Sales, Acme, GB");
    EXPECT_EQ(m_doc.GetRowDN(0, true), "cn=\"Smith, John\", ou=Sales, o=Acme, c=GB");
}

// One typed name with the filters it must cause, in the order sent, and the line that must end the
// log. The name becomes part of the test's name, so it may hold only letters and digits and must
// be unique.
struct SLevelCase {
    const char* name;
    const char* text;
    std::vector<std::string> filters;
    const char* lastLine;
};

class LevelListTest : public FindTest, public ::testing::WithParamInterface<SLevelCase> {};

TEST_P(LevelListTest, SearchesTheAttributesOfTheLevel)
{
    const SLevelCase& c = GetParam();
    // The result is not checked here, because some cases find an entry and others do not. The last
    // log line tells which it was.
    m_session.SearchFor(false, c.text);
    EXPECT_THAT(Dir().ReceivedFilters(), ElementsAreArray(c.filters));
    EXPECT_EQ(m_doc.m_messages.back(), c.lastLine);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelListTest,
    ::testing::Values(
        // A two-letter top component is also tried as a country; never in the subtree.
        SLevelCase{"TwoLetterTop", "xx", {"(objectClass=*)", "(|(o=xx)(co=xx)(l=xx)(c=xx))"},
                   "No match searching for: xx in attribute(s): o,co,l,c."},
        // c=sweden is no valid name: the server refuses the lookup (34) before
        // it logs a search, and that counts as a match of nothing.
        SLevelCase{"LongerTop", "sweden", {"(|(o=sweden)(co=sweden)(l=sweden))"},
                   "No match searching for: sweden in attribute(s): o,co,l."},
        // The last of two components also searches sn.
        SLevelCase{"SecondAndLast", "stockholm,se",
                   {"(objectClass=*)", "(|(o=stockholm)(l=stockholm)(st=stockholm)(cn=stockholm)(sn=stockholm))",
                    "(objectClass=*)"},
                   "Added."},
        // A typed type is the only attribute; at level 0 never the subtree.
        SLevelCase{"TypedAtTop", "l=London", {"(objectClass=*)", "(|(l=london))"},
                   "No match searching for: London in attribute(s): l."},
        SLevelCase{"TypedBelow", "l=Cambridge,gb",
                   {"(objectClass=*)", "(|(l=cambridge))", "(objectClass=*)", "(|(l=cambridge))", "(objectClass=*)"},
                   "Added."},
        // A middle component without match, approximate matching off.
        SLevelCase{"MiddleWithoutMatch", "keldorn,nowhere,vsk,se",
                   {"(objectClass=*)", "(|(ou=nowhere)(l=nowhere)(cn=nowhere))", "(objectClass=*)",
                    "(|(ou=nowhere)(l=nowhere)(cn=nowhere))"},
                   "No match searching for: nowhere in attribute(s): ou,l,cn."}),
    [](const ::testing::TestParamInfo<SLevelCase>& testInfo) { return testInfo.param.name; });

TEST_F(FindTest, ApproximatePassRunsOnlyWhenApproxIsOn)
{
    ASSERT_FALSE(m_session.SearchFor(false, "keldorn,tekro,vsk,se"));
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Searching for: keldorn,tekro,vsk,se",
                                              "Searching (exact) for: tekro under o=VSK,c=SE",
                                              "No match searching for: tekro in attribute(s): ou,l,cn."));
    EXPECT_EQ(m_doc.m_nEntries, 0);

    m_doc.ClearMessages();
    Dir().MarkLog();
    ASSERT_TRUE(m_session.SearchFor(true, "keldorn,tekro,vsk,se"));
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Searching for: keldorn,tekro,vsk,se", "Searching (exact) for: tekro under o=VSK,c=SE",
                            "Searching (approx) for: tekro under o=VSK,c=SE", "Found: ou=Tekra,o=VSK,c=SE",
                            "Searching (exact) for: keldorn under ou=Tekra,o=VSK,c=SE",
                            "Found: cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE", "Retrieving attributes.", "Added."));
    // Exact one level, the read of the empty-handed matched part, exact
    // subtree, then approximate one level.
    EXPECT_THAT(Dir().ReceivedFilters(),
                ElementsAre("(objectClass=*)", "(|(ou=tekro)(l=tekro)(cn=tekro))", "(objectClass=*)",
                            "(|(ou=tekro)(l=tekro)(cn=tekro))", "(|(ou~=tekro)(l~=tekro)(cn~=tekro))",
                            "(objectClass=*)", "(|(cn=keldorn)(sn=keldorn)(ou=keldorn)(l=keldorn))",
                            "(objectClass=*)"));
}

// The position the host answers with, counted from 0, or -1 for cancel.
struct SChoiceCase {
    const char* name;
    int answer;
};

class MatchChoiceTest : public FindTest, public ::testing::WithParamInterface<SChoiceCase> {};

TEST_P(MatchChoiceTest, TheHostChoosesAmongSeveralMatches)
{
    // The session asks the host from inside SearchFor, so the answer has to be in place before the
    // call.
    m_host.m_nAnswer = GetParam().answer;
    const bool bFound = m_session.SearchFor(false, "berg*,tekra,vsk,se");

    // One question for the whole find: the unit and the levels above it are matched by the lookup
    // and need no choice.
    EXPECT_EQ(m_host.m_nChoices, 1);
    EXPECT_EQ(m_host.m_strChoiceText, "Searing for: berg*\r\n\r\nUnder: ou=Tekra,o=VSK,c=SE\r\n\r\n"
                                      "Found 5 matches. Please select one or cancel.");
    // Anna, Bergman, Bergström, Berglund and Bergkvist by their sn; the
    // display texts drop the well-known types.
    ASSERT_EQ(m_host.m_choiceTexts.size(), 5u);
    EXPECT_THAT(m_host.m_choiceTexts, Contains("Anna Berg,Tekra,VSK,SE"));
    EXPECT_THAT(m_host.m_choiceTexts, Contains("Per Bergkvist,Tekra,VSK,SE"));

    // These three lines are the same whether the user picks or cancels, so they are checked before
    // the two cases part.
    std::vector<std::string> head(m_doc.m_messages.begin(), m_doc.m_messages.begin() + 3);
    EXPECT_THAT(head, ElementsAre("Searching for: berg*,tekra,vsk,se",
                                  "Searching (exact) for: berg* under ou=Tekra,o=VSK,c=SE", "Found 5 matches."));
    // Cancelling adds one line to the three above and stores nothing, even though five entries had
    // been received.
    if (GetParam().answer < 0) {
        EXPECT_FALSE(bFound);
        EXPECT_EQ(m_doc.m_messages.size(), 4u);
        EXPECT_EQ(m_doc.m_messages.back(), "Search aborted.");
        EXPECT_EQ(m_doc.m_nEntries, 0);
        return;
    }
    ASSERT_TRUE(bFound);
    ASSERT_EQ(m_doc.m_nEntries, 1);
    // The entry at the chosen position, whatever order the server used.
    const CEntry& entry = *m_doc.m_entries[0];
    // The server may send the matches in another order, so no fixed name is expected. The stored
    // DN is put through the same shortening and character conversion as the display texts and must
    // equal the text at the chosen position.
    EXPECT_EQ(T61ToAnsi(CLdapSession::FriendlyDN(entry.m_dn.Format(1))), m_host.m_choiceTexts[GetParam().answer]);
    EXPECT_THAT(std::vector<std::string>(m_doc.m_messages.begin() + 3, m_doc.m_messages.end()),
                ElementsAre("Selected: " + T61ToAnsi(entry.m_dn.Format(1)), "Retrieving attributes.", "Added."));
}

INSTANTIATE_TEST_SUITE_P(Answers, MatchChoiceTest,
                         ::testing::Values(SChoiceCase{"First", 0}, SChoiceCase{"Fourth", 3},
                                           SChoiceCase{"Cancel", -1}),
                         [](const ::testing::TestParamInfo<SChoiceCase>& testInfo) { return testInfo.param.name; });

TEST_F(FindTest, SizeLimitIsReportedAndTheEntriesReceivedAreOffered)
{
    m_session.Unbind();
    ASSERT_TRUE(Open(Dir(), 2));
    m_doc.ClearMessages();
    m_host.m_nAnswer = 1;
    ASSERT_TRUE(m_session.SearchFor(false, "berg*,tekra,vsk,se"));
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Searching for: berg*,tekra,vsk,se", "Searching (exact) for: berg* under ou=Tekra,o=VSK,c=SE",
                            "Error: Size limit exceeded",
                            "Showing 2 matches: the size limit of Configure Search (2) stopped the rest.",
                            "Found 2 matches.",
                            "Selected: " + T61ToAnsi(m_doc.m_entries[0]->m_dn.Format(1)), "Retrieving attributes.",
                            "Added."));
    EXPECT_EQ(m_host.m_choiceTexts.size(), 2u);
    EXPECT_NE(m_host.m_strChoiceText.find("The list is partial: the size limit of Configure Search (2) stopped the rest."),
              std::string::npos)
        << m_host.m_strChoiceText;
}

TEST_F(FindTest, FilterSpecialsInAValueAreData)
{
    // Unescaped, this value would add a presence term that matches every entry.
    EXPECT_FALSE(m_session.SearchFor(false, "\"x)(objectClass=*\",sales,acme,gb"));
    // No choice was offered, which shows that the value matched nothing. Taken as filter syntax it
    // would have matched several entries and led to a question.
    EXPECT_EQ(m_host.m_nChoices, 0);
    // The message shows the value as the person meant it, without quotes and without filter
    // escapes.
    EXPECT_EQ(m_doc.m_messages.back(), "No match searching for: x)(objectClass=* in attribute(s): cn,sn,ou,l.");
    // The parentheses are sent as \29 and \28, so they stay part of the value in each of the four
    // terms. The star is left as it is, since it is the wildcard a user may type.
    EXPECT_THAT(Dir().ReceivedFilters(),
                Contains("(|(cn=x\\29\\28objectclass=*)(sn=x\\29\\28objectclass=*)(ou=x\\29\\28objectclass=*)"
                         "(l=x\\29\\28objectclass=*))"));

    m_doc.ClearMessages();
    Dir().MarkLog();
    EXPECT_FALSE(m_session.SearchFor(false, "Smith (Sales),sales,acme,gb"));
    EXPECT_EQ(m_doc.m_messages.back(), "No match searching for: Smith (Sales) in attribute(s): cn,sn,ou,l.");
    // A value with plain parentheses must end as an ordinary miss. Sent unescaped it would make a
    // malformed filter and show up as an error line.
    EXPECT_THAT(m_doc.m_messages, Not(Contains(::testing::StartsWith("Error: "))));

    // The wildcard stays one: a quoted value with a comma finds its entry.
    m_doc.ClearMessages();
    // The quotes protect the comma and not the star, so the value is one component that matches
    // anything beginning with "Smith, J".
    ASSERT_TRUE(m_session.SearchFor(false, "\"Smith, J*\",sales,acme,gb"));
    ASSERT_EQ(m_doc.m_nEntries, 1);
    EXPECT_EQ(m_doc.m_entries[0]->GetValue("cn", 0), "Smith, John");
}

} // namespace
