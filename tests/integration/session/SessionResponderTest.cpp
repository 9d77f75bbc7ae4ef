/*
 * Runs the session's commands against a scripted LDAP server on a local connection and checks what
 * the user sees, what the document holds and what went over the wire. A test first queues the
 * answers in the order in which the session will ask, then runs one command and compares the log
 * lines, the stored entries and the recorded requests with what it expects. The queue must be
 * filled before the command starts, because the command returns only when its exchange has ended.
 * Cancelling therefore happens from the host's poll hook, which runs while the session waits. The
 * fixture's session, document and host are shared by the steps of a test, so log lines of an
 * earlier step are cleared where they would disturb the comparison.
 */
#include "support/CScriptedResponder.h"
#include "CSessionFixture.h"
#include "unit/model/TestEntries.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <tuple>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

using Responder = CScriptedResponder;

// Without attributes the entry is just a name, which is enough for answers to lookups and level
// searches, where the session takes the DN and asks for the values later. Tests that check stored
// values pass the attributes in the answer to the final read.
Responder::SEntry Entry(const std::string& dn, std::vector<Responder::SAttribute> attributes = {})
{
    return Responder::SEntry{dn, std::move(attributes)};
}

// Server behaviours that slapd does not show, played by a scripted responder.
class ResponderTest : public CSessionFixture {
protected:
    // Connecting and binding write log lines of their own, so the log is cleared last; the tests
    // can then compare the whole log from the command's first line. A failed ASSERT here keeps the
    // test body from running against a session that is not bound.
    void SetUp() override
    {
        ASSERT_TRUE(m_responder.IsRunning());
        ASSERT_TRUE(Open(m_responder.Host(), m_responder.Port()));
        m_doc.ClearMessages();
    }

    // Answers are used up in the order in which they were queued, so a script must follow the
    // session's own order of searches. The root DSE read that follows the bind is recorded as
    // another kind of request and takes nothing from this queue.
    void Queue(const Responder::SAnswer& answer) { m_responder.QueueAnswer(Responder::Search, answer); }

    // A server that matches nothing more of the name than was resolved: each
    // lookup is answered with no such object below the path so far; each
    // level search with the next entry of the path; then the read.
    void QueueLevelByLevel(const std::vector<std::string>& path, const Responder::SEntry& read)
    {
        // Starts empty because the first lookup resolves nothing, which makes the session search
        // directly below the root. A path of four names queues four pairs of lookup and level
        // search and then one read, nine answers in all.
        std::string matched;
        for (const std::string& dn : path) {
            QueuePartialMatch(matched);
            Queue(Responder::Entries({Entry(dn)}));
            matched = dn;
        }
        // The level search for the last name finds the whole entry, so the session reads it at
        // once without another lookup. One more partial match queued before this answer would be
        // taken by the read and break the script.
        Queue(Responder::Entries({read}));
    }

    // A lookup answered with no such object and the matched part.
    void QueuePartialMatch(const std::string& matched) { Queue(Responder::Result(LDAP_NO_SUCH_OBJECT, matched)); }

    // The read of a matched part below which nothing was found: no alias.
    void QueueNoAlias(const std::string& dn)
    {
        // The object classes hold no alias, so the session treats the matched part as an ordinary
        // entry and goes on to search the subtree below it. The read has to be in the script, or
        // the answer meant for that subtree search would be used up by it.
        Queue(Responder::Entries({Entry(dn, {{"objectClass", {"top", "organization"}}})}));
    }

    // The search requests after the bind, in order.
    std::vector<Responder::SRequest> Searches() const { return m_responder.Requests(Responder::Search); }

    // Gives the filters of lookups and reads as well as those of level searches, in the order
    // sent. Lookups and reads show as "(ObjectClass=*)", so a test that wants the filter of a
    // level search must pick it by position or take the last one.
    std::vector<std::string> Filters() const
    {
        std::vector<std::string> filters;
        for (const auto& request : Searches())
            filters.push_back(request.strFilter);
        return filters;
    }

    // Declared in the derived class, so it is destroyed before the session, document and host that
    // belong to the base fixture.
    Responder m_responder;
};

TEST_F(ResponderTest, TypicalFindResolvesEveryLevel)
{
    // Four components, each found one level further down: c=SE, then o=VSK, then ou=Tekra, then
    // the person. The values in the answer to the read differ from the name on purpose of
    // comparison: cn has two values, and both must arrive in order.
    QueueLevelByLevel({"c=SE", "o=VSK,c=SE", "ou=Tekra,o=VSK,c=SE", "cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE"},
                      Entry("cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE",
                            {{"objectClass", {"top", "person"}}, {"cn", {"Erik Keldorn", "Keldorn"}}}));

    ASSERT_TRUE(m_session.SearchFor(false, "keldorn,tekra,vsk,se"));
    // The lookups leave no line of their own in the log; each level shows up as a "Searching" line
    // and the "Found" line that answers it. The text searched for is the typed component, while
    // the place under which it is searched carries the server's spelling.
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Searching for: keldorn,tekra,vsk,se", "Searching (exact) for: se under root",
                            "Found: c=SE", "Searching (exact) for: vsk under c=SE", "Found: o=VSK,c=SE",
                            "Searching (exact) for: tekra under o=VSK,c=SE", "Found: ou=Tekra,o=VSK,c=SE",
                            "Searching (exact) for: keldorn under ou=Tekra,o=VSK,c=SE",
                            "Found: cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE", "Retrieving attributes.", "Added."));
    // The terms of a level search depend on the level. At the root "se" is tried as o, co, l and
    // c; below a country "vsk" is tried as o, l, st and cn; below an organisation "tekra" is tried
    // as ou, l and cn; the last component is tried as cn, sn, ou and l.
    EXPECT_THAT(Filters(),
                ElementsAre("(ObjectClass=*)", "(|(o=se)(co=se)(l=se)(c=se))", "(ObjectClass=*)",
                            "(|(o=vsk)(l=vsk)(st=vsk)(cn=vsk))", "(ObjectClass=*)", "(|(ou=tekra)(l=tekra)(cn=tekra))",
                            "(ObjectClass=*)", "(|(cn=keldorn)(sn=keldorn)(ou=keldorn)(l=keldorn))",
                            "(ObjectClass=*)"));
    // The nine searches alternate: even positions 0 to 6 are lookups, odd positions 1 to 7 are
    // level searches, and position 8 is the read. The indexes used below rest on this order, so
    // the count is asserted before they are used.
    const auto searches = Searches();
    ASSERT_EQ(searches.size(), 9u);
    // Level searches one level below the resolved part, asking for objectclass only, never dereferencing.
    EXPECT_EQ(searches[1].strDN, "");
    EXPECT_EQ(searches[1].nScope, LDAP_SCOPE_ONELEVEL);
    EXPECT_THAT(searches[1].attributes, ElementsAre("objectclass"));
    EXPECT_EQ(searches[1].nDeref, LDAP_DEREF_NEVER);
    // Each lookup sends the name with the resolved part as the server wrote it.
    EXPECT_EQ(searches[0].strDN, "cn=keldorn,ou=tekra,o=vsk,c=se");
    // Between the lookups the resolved tail changes from typed to found text: c=se becomes c=SE
    // once the country is found, and by position 6 ou=Tekra,o=VSK,c=SE stands in full. The part
    // not yet resolved keeps its guessed type and typed case, cn=keldorn.
    EXPECT_EQ(searches[2].strDN, "cn=keldorn,ou=tekra,o=vsk,c=SE");
    EXPECT_EQ(searches[6].strDN, "cn=keldorn,ou=Tekra,o=VSK,c=SE");
    EXPECT_EQ(searches[6].nScope, LDAP_SCOPE_BASE);
    // Every level search found its entry, so no matched part is read to tell an alias.
    for (std::size_t i = 0; i + 1 < searches.size(); i += 2) {
        // With nine searches the loop checks the pairs at 0, 2, 4 and 6 and stops before 8, since
        // 8 + 1 is not below 9. A read of a matched part slipped in between would shift a base
        // search to an odd position and fail here.
        EXPECT_EQ(searches[i].nScope, LDAP_SCOPE_BASE) << i;
        EXPECT_EQ(searches[i + 1].nScope, LDAP_SCOPE_ONELEVEL) << i;
    }
    // The read asks for the attribute list.
    EXPECT_EQ(searches[8].attributes.size(), AttributeTable().size());
    // The read must add one entry, not one for each level found on the way.
    ASSERT_EQ(m_doc.m_nEntries, 1);
    std::vector<std::string> cn;
    m_doc.m_entries[0]->GetValues("cn", cn);
    EXPECT_THAT(cn, ElementsAre("Erik Keldorn", "Keldorn"));
}

TEST_F(ResponderTest, AliasOnThePathIsDereferenced)
{
    // The result names the alias in its matched DN, which is all the session has to go on. The
    // four answers are the lookup that stops, the read of the alias that follows it, the lookup
    // below the target and the read of the person.
    Queue(Responder::Result(LDAP_ALIAS_DEREF_PROBLEM, "ou=Teknik,o=VSK,c=SE"));
    Queue(Responder::Entries({Entry("ou=Tekra,o=VSK,c=SE")}));
    Queue(Responder::Entries({Entry("cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE")}));
    Queue(Responder::Entries({Entry("cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE", {{"cn", {"Erik Keldorn"}}})}));

    ASSERT_TRUE(m_session.SearchFor(false, "keldorn,teknik,vsk,se"));
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Searching for: keldorn,teknik,vsk,se", "Dereferencing: ou=Teknik,o=VSK,c=SE",
                            "Dereferenced to: ou=Tekra,o=VSK,c=SE", "Found: cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE",
                            "Retrieving attributes.", "Added."));
    const auto searches = Searches();
    ASSERT_EQ(searches.size(), 4u);
    EXPECT_EQ(searches[1].strDN, "ou=Teknik,o=VSK,c=SE");
    EXPECT_EQ(searches[1].nScope, LDAP_SCOPE_BASE);
    // Dereferencing while finding the base makes the server answer a base search of the alias with
    // the entry it points to. That entry's DN, ou=Tekra, is how the session learns the target; it
    // does not read the alias's own attribute for it.
    EXPECT_EQ(searches[1].nDeref, LDAP_DEREF_FINDING);
    // Looked up again with the alias replaced by its target, without dereferencing.
    EXPECT_EQ(searches[2].strDN, "cn=keldorn,ou=Tekra,o=VSK,c=SE");
    // The follow-up lookup goes back to no dereferencing, so a second alias further along would be
    // reported to the session and not followed out of its sight.
    EXPECT_EQ(searches[2].nDeref, LDAP_DEREF_NEVER);
}

// A lookup answered with no such object whose matched part is the alias
// ou=Teknik; nothing is found one level below it, and the read of that part
// answers whether it is one.
struct SMatchedReadCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold
    // letters, digits or underscores only.
    const char* name;
    // The answer to the third search, the base read of the matched part. It may be an entry, an
    // empty result or an error; only an entry with the alias class should change the course of the
    // search.
    Responder::SAnswer read;
    // Chooses the script and the expectations together: true gives six searches that end below
    // ou=Tekra, false gives five that stay below ou=Teknik.
    bool bAlias;
};

class MatchedAliasTest : public ResponderTest, public ::testing::WithParamInterface<SMatchedReadCase> {};

TEST_P(MatchedAliasTest, NoSuchObjectAtAnAliasIsDereferenced)
{
    const SMatchedReadCase& c = GetParam();
    const std::string teknik = "ou=Teknik,o=VSK,c=SE";
    // The person is found at different places: below the alias's target when the matched part is
    // an alias, and below ou=Teknik itself when it is a plain unit. The same DN serves as answer
    // to the lookup or subtree search and to the final read.
    const std::string found = c.bAlias ? "cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE" : "cn=Erik Keldorn," + teknik;
    Queue(Responder::Result(LDAP_NO_SUCH_OBJECT, teknik));
    // The level search must come back empty. Had it found the person, the session would have no
    // reason to read the matched part, and the queued read would answer the wrong request.
    Queue(Responder::Entries({}));
    Queue(c.read);
    // The target, then the lookup below it; or the subtree search below the unit.
    if (c.bAlias)
        Queue(Responder::Entries({Entry("ou=Tekra,o=VSK,c=SE")}));
    // Serves two different requests, depending on the case: the lookup of cn=keldorn below the
    // target, or the subtree search below the unit. Either one yields the one match that the read
    // after it fetches.
    Queue(Responder::Entries({Entry(found)}));
    Queue(Responder::Entries({Entry(found, {{"cn", {"Erik Keldorn"}}})}));

    ASSERT_TRUE(m_session.SearchFor(false, "keldorn,teknik,vsk,se"));
    const auto searches = Searches();
    // Five is the smaller of the two possible counts and covers the positions 1 to 4 that both
    // ways share. The exact count is checked further down, once for each way.
    ASSERT_GE(searches.size(), 5u);
    // The level search below the matched part comes first.
    EXPECT_EQ(searches[1].strDN, teknik);
    // The order matters for cost as well as for result: an ordinary unit whose child is found here
    // needs no extra read to tell whether it is an alias.
    EXPECT_EQ(searches[1].nScope, LDAP_SCOPE_ONELEVEL);
    // Then the matched part is read as it is: base, objectclass only, no dereferencing.
    EXPECT_EQ(searches[2].strDN, teknik);
    EXPECT_EQ(searches[2].nScope, LDAP_SCOPE_BASE);
    EXPECT_THAT(searches[2].attributes, ElementsAre("objectclass"));
    EXPECT_EQ(searches[2].nDeref, LDAP_DEREF_NEVER);
    if (!c.bAlias) {
        // A partial match as before, and a failed read is no error: the
        // subtree search goes on below the unit.
        EXPECT_THAT(m_doc.m_messages,
                    ElementsAre("Searching for: keldorn,teknik,vsk,se",
                                "Searching (exact) for: keldorn under ou=Teknik,o=VSK,c=SE",
                                "Found: cn=Erik Keldorn,ou=Teknik,o=VSK,c=SE", "Retrieving attributes.", "Added."));
        // Lookup, level search, read, subtree search and the read of the person. An error from the
        // third one, as in the case ReadRefused, leaves neither an error line nor a gap in this
        // sequence.
        ASSERT_EQ(searches.size(), 5u);
        EXPECT_EQ(searches[3].strDN, teknik);
        EXPECT_EQ(searches[3].nScope, LDAP_SCOPE_SUBTREE);
        return;
    }
    // Followed as an alias problem would be.
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Searching for: keldorn,teknik,vsk,se",
                            "Searching (exact) for: keldorn under ou=Teknik,o=VSK,c=SE",
                            "Dereferencing: ou=Teknik,o=VSK,c=SE", "Dereferenced to: ou=Tekra,o=VSK,c=SE",
                            "Found: cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE", "Retrieving attributes.", "Added."));
    // Lookup, level search, read, dereferencing, lookup below the target and the read of the
    // person. From position 3 on the sequence is the one that an alias problem in the first lookup
    // would start.
    ASSERT_EQ(searches.size(), 6u);
    EXPECT_EQ(searches[3].strDN, teknik);
    EXPECT_EQ(searches[3].nDeref, LDAP_DEREF_FINDING);
    EXPECT_EQ(searches[4].strDN, "cn=keldorn,ou=Tekra,o=VSK,c=SE");
    EXPECT_EQ(searches[4].nDeref, LDAP_DEREF_NEVER);
}

// Two cases are aliases and three are not. The last two give no object class at all, one through
// an error and one through an empty result, and both must count as "no alias" so that the search
// goes on.
INSTANTIATE_TEST_SUITE_P(
    Reads, MatchedAliasTest,
    ::testing::Values(
        SMatchedReadCase{"Alias",
                         Responder::Entries({Entry("ou=Teknik,o=VSK,c=SE", {{"objectClass", {"top", "alias"}}})}),
                         true},
        // Class names are matched without regard to case.
        SMatchedReadCase{"AliasInCapitals",
                         Responder::Entries({Entry("ou=Teknik,o=VSK,c=SE", {{"objectClass", {"top", "ALIAS"}}})}),
                         true},
        SMatchedReadCase{"Unit",
                         Responder::Entries(
                             {Entry("ou=Teknik,o=VSK,c=SE", {{"objectClass", {"top", "organizationalUnit"}}})}),
                         false},
        SMatchedReadCase{"ReadRefused", Responder::Result(LDAP_INSUFFICIENT_ACCESS, "", "not for you"), false},
        SMatchedReadCase{"NoEntry", Responder::Entries({}), false}),
    [](const ::testing::TestParamInfo<SMatchedReadCase>& testInfo) { return testInfo.param.name; });

// An alias that a server does not take the lookup past: one error line,
// and no further request.
struct SAliasProblemCase {
    const char* name;
    // The aliases on the way, each answering with the next; the last answers
    // with the first again (a loop), or with itself, or they run out (a
    // chain longer than a lookup follows).
    int aliases;
    // self ends with an alias that answers with its own name, loop leads the last alias back to
    // A0, and chain simply runs on to an alias that was not met before.
    enum { loop, self, chain } kind;
    const char* refused;  // the alias named by the error line
};

// The names come from a lambda in alias(n), so A0 to A8 are all that a case needs; the number of
// aliases and the kind decide which of them answer.
class AliasProblemTest : public ResponderTest, public ::testing::WithParamInterface<SAliasProblemCase> {};

TEST_P(AliasProblemTest, EndsWithOneErrorLine)
{
    const SAliasProblemCase& c = GetParam();
    // Gives ou=A0,o=VSK,c=SE for 0 and so on. The typed text "keldorn,a0,vsk,se" starts the walk
    // at A0, and each later alias is reached through the target of the one before.
    const auto alias = [](int n) { return "ou=A" + std::to_string(n) + ",o=VSK,c=SE"; };
    std::vector<std::string> expected{"Searching for: keldorn,a0,vsk,se"};
    for (int n = 0; n < c.aliases; ++n) {
        // The lookup stops at the alias; its target, with dereferencing.
        Queue(Responder::Result(LDAP_ALIAS_DEREF_PROBLEM, alias(n)));
        expected.push_back("Dereferencing: " + alias(n));
        // An alias that answers with its own name has no new target, so the log shows
        // "Dereferencing" without a "Dereferenced to" line. The loop ends here because the session
        // must send no further lookup.
        if (c.kind == SAliasProblemCase::self && n == c.aliases - 1) {
            Queue(Responder::Entries({Entry(alias(n))}));
            break;
        }
        // For the loop of two, A0 leads to A1 and A1 back to A0. For the chain of eight, A0 leads
        // to A1 and so on until A7 leads to A8, which is then the alias that is refused.
        const std::string target = c.kind == SAliasProblemCase::loop && n == c.aliases - 1 ? alias(0) : alias(n + 1);
        Queue(Responder::Entries({Entry(target)}));
        expected.push_back("Dereferenced to: " + target);
    }
    // The extra answer is needed only where the session has a new target to look below. In the
    // loop it names A0, already followed; in the chain it names A8, the ninth alias, although that
    // one was never met before.
    if (c.kind != SAliasProblemCase::self) {
        // The lookup below the last target meets an alias it followed before, or one too many.
        Queue(Responder::Result(LDAP_ALIAS_DEREF_PROBLEM, c.refused));
    }
    expected.push_back("Error: The alias " + std::string(c.refused) + " cannot be dereferenced by this server.");
    // Taken before the command, so the difference further down counts the searches of this Find
    // alone.
    const std::size_t sent = Searches().size();

    EXPECT_FALSE(m_session.SearchFor(false, "keldorn,a0,vsk,se"));
    EXPECT_THAT(m_doc.m_messages, ElementsAreArray(expected));
    EXPECT_TRUE(m_session.HasFailed());
    // Each alias costs a lookup and a dereferencing. An alias that answers with itself ends after
    // its pair, so one alias makes 2 searches and two make 4; the other kinds add the lookup that
    // is refused, so the loop makes 5 and the chain of eight makes 17.
    const std::size_t answered = c.kind == SAliasProblemCase::self ? 2 * c.aliases : 2 * c.aliases + 1;
    EXPECT_EQ(Searches().size() - sent, answered);
}

// The chain of eight fixes the limit: eight aliases are followed in one lookup, and the next one
// gives the error. A change of that limit needs a change of both the count and the refused name in
// this case.
INSTANTIATE_TEST_SUITE_P(
    Aliases, AliasProblemTest,
    ::testing::Values(SAliasProblemCase{"AnsweredWithItself", 1, SAliasProblemCase::self, "ou=A0,o=VSK,c=SE"},
                      SAliasProblemCase{"ItselfAfterAnother", 2, SAliasProblemCase::self, "ou=A1,o=VSK,c=SE"},
                      SAliasProblemCase{"TwoInALoop", 2, SAliasProblemCase::loop, "ou=A0,o=VSK,c=SE"},
                      SAliasProblemCase{"EightAreFollowed", 8, SAliasProblemCase::chain, "ou=A8,o=VSK,c=SE"}),
    [](const ::testing::TestParamInfo<SAliasProblemCase>& testInfo) { return testInfo.param.name; });

// Aliases met as matched parts, each leading to the next and the last back
// to the first: the resolution knows them all, so the loop ends with one
// error line however many lookups it took.
TEST_F(ResponderTest, AliasLoopThroughMatchedPartsEndsWithOneErrorLine)
{
    // Two aliases that point to each other. Each is met as the matched part of "no such object",
    // so the session learns that it is an alias from reading it and not from the result code.
    const std::vector<std::string> aliases{"ou=A0,o=VSK,c=SE", "ou=A1,o=VSK,c=SE"};
    std::vector<std::string> expected{"Searching for: keldorn,a0,vsk,se"};
    // Runs one step past the end of the list: n = 0 handles A0, n = 1 handles A1 and n = 2 wraps
    // round to A0 again, where the loop must be noticed.
    for (std::size_t n = 0; n <= aliases.size(); ++n) {
        const std::string& alias = aliases[n % aliases.size()];
        Queue(Responder::Result(LDAP_NO_SUCH_OBJECT, alias));
        Queue(Responder::Entries({}));
        Queue(Responder::Entries({Entry(alias, {{"objectClass", {"top", "alias"}}})}));
        expected.push_back("Searching (exact) for: keldorn under " + alias);
        // On the second visit to A0 the lookup, the empty level search and the read still take
        // place, because the read is what shows it to be an alias. Only then can the session see
        // that it was followed before, so no dereferencing is scripted.
        if (n == aliases.size())
            break;
        // Wraps as well, so that A0 leads to A1 and A1 leads back to A0. Two full rounds of four
        // searches and three for the second visit make eleven.
        const std::string& target = aliases[(n + 1) % aliases.size()];
        Queue(Responder::Entries({Entry(target)}));
        expected.push_back("Dereferencing: " + alias);
        expected.push_back("Dereferenced to: " + target);
    }
    expected.push_back("Error: The alias ou=A0,o=VSK,c=SE cannot be dereferenced by this server.");

    EXPECT_FALSE(m_session.SearchFor(false, "keldorn,a0,vsk,se"));
    EXPECT_THAT(m_doc.m_messages, ElementsAreArray(expected));
    EXPECT_TRUE(m_session.HasFailed());
    // Per alias met: the lookup, the level search, the read, the
    // dereferencing; the first alias met again is not dereferenced.
    EXPECT_EQ(Searches().size(), 4 * aliases.size() + 3);
}

TEST_F(ResponderTest, CancelWhileReadingTheMatchedPart)
{
    // The lookup and the empty level search are answered, so the session is left waiting in the
    // third search, the read of the matched part.
    Queue(Responder::Result(LDAP_NO_SUCH_OBJECT, "ou=Teknik,o=VSK,c=SE"));
    Queue(Responder::Entries({}));
    Queue(Responder::NeverAnswer());
    // Starts the count afresh for this command, so that the 25 below is measured from here and not
    // from whatever the connection setup added.
    m_host.m_nPolls = 0;
    m_host.m_onPoll = [this](int n) {
        // SearchFor does not return while it waits, so the hook is the only place from which the
        // test can cancel. Equality makes the call happen on a single poll.
        if (n == 25)
            m_session.Cancel();
    };
    EXPECT_FALSE(m_session.SearchFor(false, "keldorn,teknik,vsk,se"));
    // Only the ends of the log are compared: it must open with the command and close with the
    // abort line, with no error after it.
    EXPECT_EQ(m_doc.m_messages.front(), "Searching for: keldorn,teknik,vsk,se");
    EXPECT_EQ(m_doc.m_messages.back(), "Search aborted.");
    EXPECT_EQ(m_doc.m_nEntries, 0);
    // Bind, the root DSE, lookup, level search, read, then the read was abandoned.
    ASSERT_TRUE(m_responder.WaitForRequests(6, 2000));
    // LDAP sends no reply to an abandon, so SearchFor can be back before the responder has read
    // it. The wait above closes that gap; without it the last request could still be the search.
    EXPECT_EQ(m_responder.Requests().back().kind, Responder::Abandon);
    EXPECT_EQ(Searches().size(), 3u);
    EXPECT_EQ(Searches().back().nScope, LDAP_SCOPE_BASE);
}

// The guessed types of the resolved part give way to the server's: a
// matched part written with other types than the guesses names the path in
// every later request.
struct SMatchedTypesCase {
    // Printed by PrintTo and used as the end of the test's name.
    const char* name;
    // What the server says it matched in the first lookup. The session guessed o=vsk for the
    // organisation, while both cases answer with l=VSK.
    std::string matched;
    std::vector<Responder::SAnswer> rest;  // after the lookup and the read of the matched part
    std::vector<std::string> dns;          // every search's base after the first lookup
    // The list for a component changes with the types above it: below o=VSK "keldorn" is tried as
    // cn, sn, ou and l, and below l=VSK it is tried as o too, since no organisation is on the path
    // yet.
    std::string levelFilter;               // of the one level search, whose list follows the types above it
    std::vector<std::string> messages;
};

// Found by googletest through the argument's namespace, so it must stay in the namespace of the
// struct. Without it the parameter would be printed as raw bytes, pointers included.
void PrintTo(const SMatchedTypesCase& c, std::ostream* os)
{
    *os << c.name;
}

class MatchedTypesTest : public ResponderTest, public ::testing::WithParamInterface<SMatchedTypesCase> {};

TEST_P(MatchedTypesTest, RestOfTheNameIsResolvedWithTheServersTypes)
{
    const SMatchedTypesCase& c = GetParam();
    // The first lookup is the same for every case, so only its matched part comes from the table;
    // the remaining answers follow it in the queue.
    QueuePartialMatch(c.matched);
    for (const Responder::SAnswer& answer : c.rest)
        Queue(answer);

    ASSERT_TRUE(m_session.SearchFor(false, "keldorn,tekra,vsk,se"));
    EXPECT_THAT(m_doc.m_messages, ElementsAreArray(c.messages));
    std::vector<std::string> dns;
    for (const auto& request : Searches())
        dns.push_back(request.strDN);
    ASSERT_FALSE(dns.empty());
    // The first lookup still carries the guessed types, in lower case as typed. It is checked and
    // removed here, so that the table needs to list only the bases that depend on the matched
    // part.
    EXPECT_EQ(dns.front(), "cn=keldorn,ou=tekra,o=vsk,c=se");
    dns.erase(dns.begin());
    EXPECT_THAT(dns, ElementsAreArray(c.dns));
    const auto searches = Searches();
    // Looked up by scope and not by position, so the check does not depend on how many lookups
    // come before it. Each case has a single one-level search, so the first one found is the right
    // one.
    const auto level = std::find_if(searches.begin(), searches.end(),
                                    [](const Responder::SRequest& r) { return r.nScope == LDAP_SCOPE_ONELEVEL; });
    ASSERT_NE(level, searches.end());
    EXPECT_EQ(level->strFilter, c.levelFilter);
    EXPECT_THAT(EntryDNs(), ElementsAre("cn=Erik Keldorn,ou=Tekra,l=VSK,c=SE"));
}

// The person's name with l=VSK where the guess said o=vsk. It is defined above the table because
// the answers, the expected bases and the log lines are all built from it.
const std::string kKeldorn = "cn=Erik Keldorn,ou=Tekra,l=VSK,c=SE";

// The two cases differ in how much is left to resolve. With the unit matched, one level search
// finds the person directly; with just the locality matched, the level search finds the unit and a
// second lookup of the whole name finds the person.
INSTANTIATE_TEST_SUITE_P(
    Paths, MatchedTypesTest,
    ::testing::Values(
        // The unit is matched: the level search goes below the matched part.
        SMatchedTypesCase{"UnitMatched",
                          "ou=Tekra,l=VSK,c=SE",
                          {Responder::Entries({Entry(kKeldorn)}),
                           Responder::Entries({Entry(kKeldorn, {{"cn", {"Erik Keldorn"}}})})},
                          {"ou=Tekra,l=VSK,c=SE", kKeldorn},
                          "(|(cn=keldorn)(sn=keldorn)(ou=keldorn)(l=keldorn)(o=keldorn))",
                          {"Searching for: keldorn,tekra,vsk,se",
                           "Searching (exact) for: keldorn under ou=Tekra,l=VSK,c=SE", "Found: " + kKeldorn,
                           "Retrieving attributes.", "Added."}},
        // The locality is matched: the lookup after the unit's level search
        // sends the whole name with the server's types.
        SMatchedTypesCase{"LocalityMatched",
                          "l=VSK,c=SE",
                          {Responder::Entries({Entry("ou=Tekra,l=VSK,c=SE")}), Responder::Entries({Entry(kKeldorn)}),
                           Responder::Entries({Entry(kKeldorn, {{"cn", {"Erik Keldorn"}}})})},
                          {"l=VSK,c=SE", "cn=keldorn,ou=Tekra,l=VSK,c=SE", kKeldorn},
                          "(|(ou=tekra)(l=tekra)(cn=tekra)(o=tekra))",
                          {"Searching for: keldorn,tekra,vsk,se", "Searching (exact) for: tekra under l=VSK,c=SE",
                           "Found: ou=Tekra,l=VSK,c=SE", "Found: " + kKeldorn, "Retrieving attributes.", "Added."}}),
    [](const ::testing::TestParamInfo<SMatchedTypesCase>& testInfo) { return testInfo.param.name; });

TEST_F(ResponderTest, OrganisationAtTheRootChangesTheListsBelowIt)
{
    // The top component names an organisation directly below the root.
    QueueLevelByLevel({"o=Acme", "ou=Sales,o=Acme", "ou=North,ou=Sales,o=Acme", "cn=Ann,ou=North,ou=Sales,o=Acme"},
                      Entry("cn=Ann,ou=North,ou=Sales,o=Acme", {{"cn", {"Ann"}}}));

    // The root search for "acme" has no c term, unlike the one for "se" in the typical Find.
    // Because the top is an organisation, "sales" right below it is tried as ou, l, st and cn,
    // where a component below a country would be tried as o first.
    ASSERT_TRUE(m_session.SearchFor(false, "ann,north,sales,acme"));
    EXPECT_THAT(Filters(),
                ElementsAre("(ObjectClass=*)", "(|(o=acme)(co=acme)(l=acme))", "(ObjectClass=*)",
                            "(|(ou=sales)(l=sales)(st=sales)(cn=sales))", "(ObjectClass=*)",
                            "(|(ou=north)(l=north)(cn=north))", "(ObjectClass=*)", "(|(cn=ann)(sn=ann)(ou=ann)(l=ann))",
                            "(ObjectClass=*)"));
}

TEST_F(ResponderTest, CandidatesWithTheSameTextAreChosenByPosition)
{
    // Two of the three typed components are matched at once, so a single level search for "ann"
    // follows and returns both candidates.
    QueuePartialMatch("o=VSK,c=SE");
    Queue(Responder::Entries({Entry("cn=Ann,ou=Tekra,o=VSK,c=SE"), Entry("cn=Ann,o=Tekra,o=VSK,c=SE")}));
    Queue(Responder::Entries({Entry("cn=Ann,o=Tekra,o=VSK,c=SE", {{"cn", {"Ann"}}})}));
    // Positions in the offered list count from zero, so this picks the second candidate, the one
    // under o=Tekra. Both candidates read "Ann,Tekra,VSK,SE" once their types are dropped, so a
    // choice handed back as text could not tell them apart.
    m_host.m_nAnswer = 1;

    ASSERT_TRUE(m_session.SearchFor(false, "ann,vsk,se"));
    EXPECT_THAT(m_host.m_choiceTexts, ElementsAre("Ann,Tekra,VSK,SE", "Ann,Tekra,VSK,SE"));
    EXPECT_EQ(m_host.m_strChoiceText,
              "Searing for: ann\r\n\r\nUnder: o=VSK,c=SE\r\n\r\nFound 2 matches. Please select one or cancel.");
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Searching for: ann,vsk,se", "Searching (exact) for: ann under o=VSK,c=SE",
                            "Found 2 matches.", "Selected: cn=Ann,o=Tekra,o=VSK,c=SE", "Retrieving attributes.",
                            "Added."));
    // The final read must go to the chosen DN with its types intact. Going back from the displayed
    // text to a DN would lose whether Tekra was an ou or an o.
    EXPECT_EQ(Searches().back().strDN, "cn=Ann,o=Tekra,o=VSK,c=SE");
    ASSERT_EQ(m_doc.m_nEntries, 1);
    EXPECT_EQ(m_doc.m_entries[0]->m_dn.Format(1), "cn=Ann,o=Tekra,o=VSK,c=SE");
}

TEST_F(ResponderTest, UnwillingSubtreeSearchCountsAsNoMatch)
{
    // Five answers in the order of the requests: the partial match, an exact level search without
    // a match, the read that finds no alias, the refused subtree search and an approximate level
    // search without a match.
    QueuePartialMatch("o=VSK,c=SE");
    Queue(Responder::Result(LDAP_SUCCESS));
    QueueNoAlias("o=VSK,c=SE");
    Queue(Responder::Result(LDAP_UNWILLING_TO_PERFORM, "", "subtree searches are not served"));
    Queue(Responder::Result(LDAP_SUCCESS));

    // The first argument allows the approximate pass. The refusal of the subtree search is neither
    // logged nor taken as the end of the Find, so that pass still runs and the last line is the
    // ordinary "No match".
    EXPECT_FALSE(m_session.SearchFor(true, "keldorn,tekra,vsk,se"));
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Searching for: keldorn,tekra,vsk,se", "Searching (exact) for: tekra under o=VSK,c=SE",
                            "Searching (approx) for: tekra under o=VSK,c=SE",
                            "No match searching for: tekra in attribute(s): ou,l,cn."));
    // The matched part is read once, after the first one-level search; the
    // approximate pass searches one level only.
    const auto searches = Searches();
    // Positions 1 and 4 are the two level searches, and they differ in the operator: "=" in the
    // exact pass and "~=" in the approximate one. There is no second read at position 5 and no
    // second subtree search.
    ASSERT_EQ(searches.size(), 5u);
    EXPECT_EQ(searches[2].strDN, "o=VSK,c=SE");
    EXPECT_EQ(searches[2].nScope, LDAP_SCOPE_BASE);
    EXPECT_EQ(searches[3].nScope, LDAP_SCOPE_SUBTREE);
    EXPECT_EQ(searches[4].nScope, LDAP_SCOPE_ONELEVEL);
    EXPECT_EQ(searches[4].strFilter, "(|(ou~=tekra)(l~=tekra)(cn~=tekra))");
}

TEST_F(ResponderTest, UnwillingOneLevelSearchEndsSilently)
{
    // Here the refusal hits the level search itself, which ends the Find. Although approximate
    // matching is allowed, no second pass follows, and the log stays at the two lines written
    // before the answer came.
    QueuePartialMatch("o=VSK,c=SE");
    Queue(Responder::Result(LDAP_UNWILLING_TO_PERFORM));
    EXPECT_FALSE(m_session.SearchFor(true, "keldorn,tekra,vsk,se"));
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Searching for: keldorn,tekra,vsk,se",
                                              "Searching (exact) for: tekra under o=VSK,c=SE"));
}

// One case of a read that should give exactly one entry and gives none or two.
struct SCountCase {
    const char* name;
    int entries;
    // The two ways log different texts for the same count, since a Find reports the failed read as
    // part of retrieving the attributes.
    bool bRead;  // ReadEntry, else Find of a typed DN
    std::vector<std::string> log;
};

class ResultCountTest : public ResponderTest, public ::testing::WithParamInterface<SCountCase> {};

TEST_P(ResultCountTest, UnexpectedNumbersOfEntries)
{
    const SCountCase& c = GetParam();
    std::vector<Responder::SEntry> entries;
    for (int i = 0; i < c.entries; ++i)
        entries.push_back(Entry("cn=E" + std::to_string(i) + ",o=VSK,c=SE"));
    // ReadEntry sends one search, so the unexpected count is its only answer. A Find first needs a
    // lookup that gives exactly one entry, or it would stop before the read that this case is
    // about.
    if (c.bRead) {
        Queue(Responder::Entries(entries));
        EXPECT_FALSE(m_session.ReadEntry("cn=E,o=VSK,c=SE"));
    } else {
        Queue(Responder::Entries({Entry("cn=E,o=VSK,c=SE")}));
        Queue(Responder::Entries(entries));
        EXPECT_FALSE(m_session.SearchFor(false, "cn=E,o=VSK,c=SE"));
    }
    EXPECT_THAT(m_doc.m_messages, ElementsAreArray(c.log));
    // With two entries neither is stored: the session does not settle for the first of them.
    EXPECT_EQ(m_doc.m_nEntries, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, ResultCountTest,
    ::testing::Values(SCountCase{"ReadNone", 0, true, {"No match while reading entry."}},
                      SCountCase{"ReadTwo", 2, true, {"More than one while reading entry."}},
                      SCountCase{"RetrieveNone", 0, false,
                                 {"Searching for: cn=E,o=VSK,c=SE", "Found: cn=E,o=VSK,c=SE",
                                  "Retrieving attributes.", "No match while getting attributes?"}},
                      SCountCase{"RetrieveTwo", 2, false,
                                 {"Searching for: cn=E,o=VSK,c=SE", "Found: cn=E,o=VSK,c=SE",
                                  "Retrieving attributes.", "More than one match while getting attributes?"}}),
    [](const ::testing::TestParamInfo<SCountCase>& testInfo) { return testInfo.param.name; });

TEST_F(ResponderTest, BaseLookupWithSeveralEntries)
{
    // The lookup of a typed name asks for a single object, so two entries end the Find there. No
    // read is scripted, and the log has no "Found" line.
    Queue(Responder::Entries({Entry("cn=A,o=VSK,c=SE"), Entry("cn=B,o=VSK,c=SE")}));
    EXPECT_FALSE(m_session.SearchFor(false, "cn=A,o=VSK,c=SE"));
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Searching for: cn=A,o=VSK,c=SE", "More than one match?"));
}

TEST_F(ResponderTest, ReadEntryKeepsEveryByteOfAValueAndTheCaseOfCN)
{
    // The length is given because a string built from the literal alone would stop at the zero
    // byte: 6 bytes, the zero and 5 more make 12. The attribute without values checks that the
    // type is kept even when there is nothing to show for it.
    Queue(Responder::Entries(
        {Entry("CN=Upper,o=VSK,c=SE", {{"description", {std::string("before\0after", 12)}}, {"seeAlso", {}}})}));
    ASSERT_TRUE(m_session.ReadEntry("CN=Upper,o=VSK,c=SE"));
    ASSERT_EQ(m_doc.m_nEntries, 1);
    const CEntry& entry = *m_doc.m_entries[0];
    // The flag follows the spelling of the first type: 0 for "CN=" here, 1 for the "cn=" names in
    // the attribute tests further down.
    EXPECT_EQ(entry.m_bCommonName, 0);
    ASSERT_EQ(entry.m_attributes.size(), 2u);
    EXPECT_THAT(entry.m_attributes[0].m_values, ElementsAre(std::string("before\0after", 12)));
    EXPECT_TRUE(entry.m_attributes[1].m_values.empty());
}

// How an entry's attributes arrive: the same for a Browse, a read after an
// update and the read that ends a Find.
struct SReadCase {
    // Joined with the name of the read path to form the test's name.
    const char* name;
    // The attributes as the responder sends them and, in the next field, as the entry must hold
    // them. Most cases list the same twice; the two differ where a type is empty or holds a zero
    // byte.
    std::vector<Responder::SAttribute> sent;
    std::vector<Responder::SAttribute> stored;
};

// A failing case shows its name, not its bytes.
void PrintTo(const SReadCase& c, std::ostream* os)
{
    *os << c.name;
}

// The order is tied to the table of names in ReadCaseName, which is indexed by the value of the
// enumerator.
enum class EReadPath { Browse, Read, Find };

using ReadParam = std::tuple<SReadCase, EReadPath>;

// Each parameter pairs one set of attributes with one of the ways an entry gets into the document.
class AttributeReadTest : public ResponderTest, public ::testing::WithParamInterface<ReadParam> {};

TEST_P(AttributeReadTest, EveryAttributeKeepsItsOwnValuesInOrder)
{
    const auto& [c, path] = GetParam();
    const std::string dn = "cn=Ann Berg,ou=Tekra,o=VSK,c=SE";
    switch (path) {
    case EReadPath::Browse:
        Queue(Responder::Entries({Entry(dn, c.sent)}));
        ASSERT_EQ(m_session.BrowseUnderDN("ou=Tekra,o=VSK,c=SE"), 1);
        break;
    case EReadPath::Read:
        Queue(Responder::Entries({Entry(dn, c.sent)}));
        ASSERT_TRUE(m_session.ReadEntry(dn));
        break;
    case EReadPath::Find:
        // The lookup's answer holds the bare name, and the attributes come with the read after it.
        // If the session stored what the lookup gave, the entry would lack them and the comparison
        // would fail.
        Queue(Responder::Entries({Entry(dn)}));
        Queue(Responder::Entries({Entry(dn, c.sent)}));
        ASSERT_TRUE(m_session.SearchFor(false, dn));
        break;
    }
    ASSERT_EQ(m_doc.m_nEntries, 1);
    const CEntry& entry = *m_doc.m_entries[0];
    EXPECT_EQ(entry.m_dn.Format(1), dn);
    EXPECT_EQ(entry.m_bCommonName, 1);
    // Asserted before the loop, which uses the index on both lists. It also catches an attribute
    // that should have been left out.
    ASSERT_EQ(entry.m_attributes.size(), c.stored.size());
    for (std::size_t i = 0; i < c.stored.size(); ++i) {
        // Types are compared with their case and options, so "cn", "cn;lang-sv" and "CN;LANG-EN"
        // must stay three attributes and not be merged into one.
        EXPECT_EQ(entry.m_attributes[i].m_strType, c.stored[i].strType) << i;
        EXPECT_THAT(entry.m_attributes[i].m_values, ElementsAreArray(c.stored[i].values)) << i;
    }
}

// Gives prefix0, prefix1 and so on; with "cn=M" and 1000 the last value is cn=M999. The numbers
// make a lost or misplaced value visible.
std::vector<std::string> Numbered(const std::string& prefix, int count)
{
    std::vector<std::string> values;
    for (int i = 0; i < count; ++i)
        values.push_back(prefix + std::to_string(i));
    return values;
}

// Each attribute has a value with its own number, attr7 with v7, so values that slipped to a
// neighbouring attribute would show.
std::vector<Responder::SAttribute> ManyAttributes(int count)
{
    std::vector<Responder::SAttribute> attributes;
    for (int i = 0; i < count; ++i)
        attributes.push_back({"attr" + std::to_string(i), {"v" + std::to_string(i)}});
    return attributes;
}

// Longer than 65535 bytes, so its length does not fit in 16 bits and takes three length bytes in
// the encoding that LDAP uses.
const std::string kLongValue(70000, 'x');

std::string ReadCaseName(const ::testing::TestParamInfo<ReadParam>& testInfo)
{
    // Must list the names in the order of EReadPath. Googletest requires unique names, and the
    // same case runs once per path, so the path is added: EmptyValueBrowse, EmptyValueRead,
    // EmptyValueFind.
    static const char* const kPaths[] = {"Browse", "Read", "Find"};
    return std::string(std::get<0>(testInfo.param).name) + kPaths[static_cast<int>(std::get<1>(testInfo.param))];
}

// Combine pairs each of the ten cases with each of the three paths, which gives thirty tests. A
// new case is thereby checked for all paths without further code.
INSTANTIATE_TEST_SUITE_P(
    Values, AttributeReadTest,
    ::testing::Combine(
        ::testing::Values(
            SReadCase{"NoAttributes", {}, {}},
            SReadCase{"AttributesWithoutValues",
                      {{"seeAlso", {}}, {"cn", {"Ann Berg"}}, {"member", {}}},
                      {{"seeAlso", {}}, {"cn", {"Ann Berg"}}, {"member", {}}}},
            SReadCase{"EmptyValue", {{"description", {"", "after"}}}, {{"description", {"", "after"}}}},
            SReadCase{"ZeroBytesAreKept",
                      {{"jpegPhoto;binary", {std::string("\xff\xd8\0\x10", 4), std::string("\0tail", 5)}},
                       {"description", {std::string("before\0after", 12)}}},
                      {{"jpegPhoto;binary", {std::string("\xff\xd8\0\x10", 4), std::string("\0tail", 5)}},
                       {"description", {std::string("before\0after", 12)}}}},
            SReadCase{"TypesWithOptionsAreTheirOwnAttributes",
                      {{"cn", {"Ann Berg"}},
                       {"cn;lang-sv", {"Anna Berg"}},
                       {"userCertificate;binary", {"cert"}},
                       {"CN;LANG-EN", {"Ann"}}},
                      {{"cn", {"Ann Berg"}},
                       {"cn;lang-sv", {"Anna Berg"}},
                       {"userCertificate;binary", {"cert"}},
                       {"CN;LANG-EN", {"Ann"}}}},
            // An attribute without a type names nothing the entry could show;
            // a type with a zero byte does not decode and ends the list.
            SReadCase{"AttributesWithoutATypeAreLeftOut",
                      {{"", {"x"}}, {"cn", {"Ann Berg"}}, {"", {}}, {"sn", {"Berg"}}},
                      {{"cn", {"Ann Berg"}}, {"sn", {"Berg"}}}},
            SReadCase{"ATypeWithAZeroByteEndsTheAttributes",
                      {{"cn", {"Ann Berg"}}, {std::string("sn\0x", 4), {"y"}}, {"mail", {"ann@vsk.se"}}},
                      {{"cn", {"Ann Berg"}}}},
            SReadCase{"ManyValues", {{"member", Numbered("cn=M", 1000)}}, {{"member", Numbered("cn=M", 1000)}}},
            SReadCase{"ManyAttributes", ManyAttributes(60), ManyAttributes(60)},
            SReadCase{"LongValue",
                      {{"description", {"short", kLongValue}}, {"l", {"Kista"}}},
                      {{"description", {"short", kLongValue}}, {"l", {"Kista"}}}}),
        ::testing::Values(EReadPath::Browse, EReadPath::Read, EReadPath::Find)),
    ReadCaseName);

// An entry the server names with no RDN (the root, or a faulty server)
// never becomes an entry or a name: each is skipped with a log line, and
// the entries around it are taken as if it were not there.
struct SNamelessCase {
    const char* name;
    // All are queued for the same kind of request. A search beyond them is answered by the
    // responder without a script and finds nothing, which the case NameLookup uses for its level
    // search.
    std::vector<Responder::SAnswer> answers;
    // Runs the command and checks its return value itself, since a Browse returns a count and a
    // Find a success flag.
    std::function<void(CLdapSession&)> run;
    std::vector<std::string> messages;
    // In the order of the document, not of arrival: the Browse case receives c=SE before c=FI and
    // lists c=FI first.
    std::vector<std::string> stored;
    // The texts of the selection dialog; empty where the user is not asked, as with a single named
    // match.
    std::vector<std::string> offered;
    // The lookup of a name without components reads the root DSE.
    Responder::ERequestKind kind = Responder::Search;
};

void PrintTo(const SNamelessCase& c, std::ostream* os)
{
    *os << c.name;
}

class NamelessEntryTest : public ResponderTest, public ::testing::WithParamInterface<SNamelessCase> {};

TEST_P(NamelessEntryTest, IsSkippedAndLogged)
{
    const SNamelessCase& c = GetParam();
    for (const Responder::SAnswer& answer : c.answers)
        m_responder.QueueAnswer(c.kind, answer);
    // Matters only to the case with several matches. The nameless entry stands between the two
    // named ones, so position 1 must mean the second named entry, ou=B, and not the skipped one.
    m_host.m_nAnswer = 1;
    c.run(m_session);
    EXPECT_THAT(m_doc.m_messages, ElementsAreArray(c.messages));
    EXPECT_THAT(EntryDNs(), ElementsAreArray(c.stored));
    EXPECT_THAT(m_host.m_choiceTexts, ElementsAreArray(c.offered));
}

// Shared by the cases, so the wording is tied down in one place.
const char* const kSkipped = "Skipped an entry with an empty name.";
// The first lookup finds o=VSK,c=SE and no more, which leaves the components to its left to level
// searches.
const Responder::SAnswer kVskMatched = Responder::Result(LDAP_NO_SUCH_OBJECT, "o=VSK,c=SE");

// In the Browse case the return value is 4, the number of entries that the server sent, while the
// "Added" lines count just the two that were stored. In the lookup, alias and level search cases a
// nameless entry counts as no entry, so the Find goes on with its next step or the remaining
// matches.
INSTANTIATE_TEST_SUITE_P(
    Paths, NamelessEntryTest,
    ::testing::Values(
        SNamelessCase{"Browse",
                      {Responder::Entries({Entry(""), Entry("c=SE"), Entry(" , "), Entry("c=FI")})},
                      [](CLdapSession& s) { EXPECT_EQ(s.BrowseUnderDN(""), 4); },
                      {"Browsing: ", kSkipped, "Added 1 entries.", kSkipped, "Added 2 entries."},
                      {"c=FI", "c=SE"},
                      {}},
        SNamelessCase{"ReadAfterAnUpdate",
                      {Responder::Entries({Entry("", {{"cn", {"A"}}})})},
                      [](CLdapSession& s) { s.ReadEntry("cn=A,o=VSK,c=SE"); },
                      {kSkipped},
                      {},
                      {}},
        SNamelessCase{"LevelSearchWithOneNamedMatch",
                      {Responder::Result(LDAP_NO_SUCH_OBJECT), Responder::Entries({Entry(""), Entry("c=SE")}),
                       Responder::Entries({Entry("c=SE", {{"c", {"SE"}}})})},
                      [](CLdapSession& s) { EXPECT_TRUE(s.SearchFor(false, "se")); },
                      {"Searching for: se", "Searching (exact) for: se under root", kSkipped, "Found: c=SE",
                       "Retrieving attributes.", "Added."},
                      {"c=SE"},
                      {}},
        SNamelessCase{"LevelSearchWithSeveralNamedMatches",
                      {kVskMatched,
                       Responder::Entries(
                           {Entry("cn=Ann,ou=A,o=VSK,c=SE"), Entry(""), Entry("cn=Ann,ou=B,o=VSK,c=SE")}),
                       Responder::Entries({Entry("cn=Ann,ou=B,o=VSK,c=SE", {{"cn", {"Ann"}}})})},
                      [](CLdapSession& s) { EXPECT_TRUE(s.SearchFor(false, "ann,vsk,se")); },
                      {"Searching for: ann,vsk,se", "Searching (exact) for: ann under o=VSK,c=SE", kSkipped,
                       "Found 2 matches.", "Selected: cn=Ann,ou=B,o=VSK,c=SE", "Retrieving attributes.", "Added."},
                      {"cn=Ann,ou=B,o=VSK,c=SE"},
                      {"Ann,A,VSK,SE", "Ann,B,VSK,SE"}},
        SNamelessCase{"NameLookup",
                      {Responder::Entries({Entry("")})},
                      [](CLdapSession& s) { EXPECT_FALSE(s.SearchFor(false, "cn=E,o=VSK,c=SE")); },
                      {"Searching for: cn=E,o=VSK,c=SE", kSkipped, "Searching (exact) for: SE under root",
                       "No match searching for: SE in attribute(s): c."},
                      {},
                      {}},
        SNamelessCase{"AliasTarget",
                      {Responder::Result(LDAP_ALIAS_DEREF_PROBLEM, "ou=Teknik,o=VSK,c=SE"),
                       Responder::Entries({Entry("")})},
                      [](CLdapSession& s) { EXPECT_FALSE(s.SearchFor(false, "keldorn,teknik,vsk,se")); },
                      {"Searching for: keldorn,teknik,vsk,se", "Dereferencing: ou=Teknik,o=VSK,c=SE", kSkipped,
                       "Searching (exact) for: keldorn under ou=Teknik,o=VSK,c=SE",
                       "No match searching for: keldorn in attribute(s): cn,sn,ou,l."},
                      {},
                      {}},
        SNamelessCase{"NameTypedWithoutComponents",
                      {Responder::Entries({Entry("", {{"namingContexts", {"o=VSK,c=SE"}}})})},
                      [](CLdapSession& s) { EXPECT_FALSE(s.SearchFor(false, " , ")); },
                      {"Searching for:  , ", kSkipped},
                      {},
                      {},
                      Responder::RootDSE}),
    [](const ::testing::TestParamInfo<SNamelessCase>& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ResponderTest, AttributeListHoldsTheFirst250DirectoryNames)
{
    // The responder serves one connection at a time.
    m_session.Unbind();
    // A session of its own, because the one of the fixture was given its attribute list when it
    // was opened and the list is built once.
    CLdapSession session(m_host, m_doc);
    std::vector<std::string> table;
    for (int i = 0; i < 300; ++i)
        table.push_back("long" + std::to_string(i) + ",a" + std::to_string(i));
    // An entry without a comma is its own directory name. The others have the form "long5,a5", of
    // which the part after the comma is sent.
    table[1] = "plain";
    ASSERT_TRUE(session.OpenAndBind(m_responder.Host(), m_responder.Port(), false, "", "", 0, 0));
    ASSERT_TRUE(session.SetAttributeList(table));
    // Built once: a later table is not picked up.
    ASSERT_TRUE(session.SetAttributeList({"other"}));
    session.BrowseUnderDN("o=VSK,c=SE");
    const auto searches = Searches();
    ASSERT_FALSE(searches.empty());
    const auto& attributes = searches.back().attributes;
    // Of 300 names a0 to a249 are sent and a250 to a299 are dropped. Checking the first, the
    // second and the last position also shows that the order is kept.
    ASSERT_EQ(attributes.size(), 250u);
    EXPECT_EQ(attributes[0], "a0");
    EXPECT_EQ(attributes[1], "plain");
    EXPECT_EQ(attributes[249], "a249");
    session.Unbind();
}

TEST_F(ResponderTest, BindErrorsCarryTheServersText)
{
    // The answer to a bind can be scripted only for a new connection, since SetUp has already
    // bound the old one. The log is cleared so that no line of SetUp can be taken for the error.
    m_session.Unbind();
    m_doc.ClearMessages();
    m_responder.QueueAnswer(Responder::Bind, Responder::Result(LDAP_INVALID_CREDENTIALS, "", "try again"));
    EXPECT_FALSE(Open(m_responder.Host(), m_responder.Port(), true, "cn=X", "pw"));
    // The line joins the library's text for the result code and the server's own text with a
    // comma.
    EXPECT_EQ(m_doc.m_messages.back(), "Error: Invalid credentials, try again");

    // A connection that drops instead of answering ends the bind as well.
    m_doc.ClearMessages();
    // The attempt before has failed, and the same session can be opened again without a further
    // Unbind.
    m_responder.QueueAnswer(Responder::Bind, Responder::Disconnect());
    EXPECT_FALSE(Open(m_responder.Host(), m_responder.Port()));
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Connecting to the server: 127.0.0.1", "Binding to the server.",
                                              "Error: Can't contact LDAP server"));
    // A failed bind must leave no half-open connection behind that later commands would take for a
    // usable one.
    EXPECT_FALSE(m_session.IsConnected());
}

TEST_F(ResponderTest, PasswordChangeThatTheServerRefusesIsAnErrorWithoutAFallBack)
{
    // Only one answer is scripted, so the first password change fails and the second one further
    // down gets the responder's ordinary success.
    m_responder.QueueAnswer(Responder::Extended,
                            Responder::Result(LDAP_PROTOCOL_ERROR, "", "unsupported extended operation"));
    EXPECT_FALSE(m_session.SetPassword("cn=Ann,o=VSK,c=SE", "Typed-Secret"));
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Set password: cn=Ann,o=VSK,c=SE",
                                              "Error: Protocol error, unsupported extended operation"));
    // One Password Modify request; the password went nowhere else.
    std::vector<Responder::ERequestKind> kinds;
    for (const auto& request : m_responder.Requests()) {
        // The bind and the root DSE read belong to opening the connection and are left out. What
        // remains must be the single extended request; a Modify of the password attribute would
        // show up as a second kind.
        if (request.kind != Responder::Bind && request.kind != Responder::RootDSE)
            kinds.push_back(request.kind);
        if (request.kind == Responder::Extended) {
            EXPECT_EQ(request.strOID, LDAP_EXOP_MODIFY_PASSWD);
        }
    }
    EXPECT_THAT(kinds, ElementsAre(Responder::Extended));

    m_doc.ClearMessages();
    // The same call after the refusal must work, so the error leaves nothing in the session that
    // stops a new attempt.
    EXPECT_TRUE(m_session.SetPassword("cn=Ann,o=VSK,c=SE", "Typed-Secret"));
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Set password: cn=Ann,o=VSK,c=SE", "Password set."));
}

// A server that sets passwords over TLS only (389 Directory Server): the
// error with the server's text as one line, then what to choose; the
// password is not sent again.
struct SServerTextCase {
    const char* name;
    // The diagnostic text as the server sends it, line breaks included.
    const char* text;
    // The one log line that must come of it, with the library's text for the result code in front.
    const char* line;
};

class ServerTextTest : public ResponderTest, public ::testing::WithParamInterface<SServerTextCase> {};

TEST_P(ServerTextTest, PasswordRefusedWithoutTlsSaysWhatToChoose)
{
    m_responder.QueueAnswer(Responder::Extended,
                            Responder::Result(LDAP_CONFIDENTIALITY_REQUIRED, "", GetParam().text));
    EXPECT_FALSE(m_session.SetPassword("cn=Ann,o=VSK,c=SE", "Typed-Secret"));
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Set password: cn=Ann,o=VSK,c=SE", GetParam().line,
                            "The server sets passwords only over TLS: choose StartTLS or LDAPS as the Security in "
                            "Configure Server."));
    EXPECT_TRUE(m_session.HasFailed());
    EXPECT_EQ(m_responder.Requests(Responder::Extended).size(), 1u);
}

// Blanks, tabs and line breaks at the end are dropped, and a line feed inside the text becomes one
// blank. When nothing is left of the text, the comma goes too, so the line ends after
// "Confidentiality required".
INSTANTIATE_TEST_SUITE_P(
    Texts, ServerTextTest,
    ::testing::Values(
        SServerTextCase{"Plain", "Operation requires a secure connection.",
                        "Error: Confidentiality required, Operation requires a secure connection."},
        SServerTextCase{"EndsWithALineFeed", "Operation requires a secure connection.\n",
                        "Error: Confidentiality required, Operation requires a secure connection."},
        SServerTextCase{"EndsWithBlanksAndCrLf", "Operation requires a secure connection. \t\r\n",
                        "Error: Confidentiality required, Operation requires a secure connection."},
        // A line break inside the text cannot start a log line of the server's.
        SServerTextCase{"HoldsALineBreak", "secure connection\nFound: cn=Forged",
                        "Error: Confidentiality required, secure connection Found: cn=Forged"},
        SServerTextCase{"OnlyALineFeed", "\n", "Error: Confidentiality required"}),
    [](const ::testing::TestParamInfo<SServerTextCase>& testInfo) { return testInfo.param.name; });

// A type written with its value must be an attribute description before
// anything is sent; else the name could change a filter's terms.
TEST_F(ResponderTest, WrittenTypesThatAreNoAttributeDescriptionsSendNothing)
{
    // The type is what stands before the first "=", so "createTimestamp>=2000" has the type
    // "createTimestamp>"; put into a filter it would turn the equality test into a comparison. The
    // line names the one component at fault, as 'sn~=bergh' out of "sn~=bergh,vsk,se".
    const std::pair<const char*, const char*> refused[] = {
        {"createTimestamp>=2000", "Not searching: 'createTimestamp>' in 'createTimestamp>=2000' is not a valid attribute type."},
        {"sn~=bergh,vsk,se", "Not searching: 'sn~' in 'sn~=bergh' is not a valid attribute type."},
        {"\"cn,sn\"=berg", "Not searching: '\"cn,sn\"' in '\"cn,sn\"=berg' is not a valid attribute type."},
        {"c(n=berg, se", "Not searching: 'c(n' in 'c(n=berg' is not a valid attribute type."},
        {"berg, o*=vsk, se", "Not searching: 'o*' in 'o*=vsk' is not a valid attribute type."},
        {"=berg", "Not searching: '' in '=berg' is not a valid attribute type."},
        {"cn=Ann+s n=Berg", "Not searching: 's n' in 'cn=Ann+s n=Berg' is not a valid attribute type."},
        {"1-2=x", "Not searching: '1-2' in '1-2=x' is not a valid attribute type."},
        {"2..5=x", "Not searching: '2..5' in '2..5=x' is not a valid attribute type."},
        {"2.5.=x", "Not searching: '2.5.' in '2.5.=x' is not a valid attribute type."},
        {"cn;=x", "Not searching: 'cn;' in 'cn;=x' is not a valid attribute type."},
        {"cn;lang_sv=x", "Not searching: 'cn;lang_sv' in 'cn;lang_sv=x' is not a valid attribute type."},
    };
    for (const auto& [text, line] : refused) {
        m_doc.ClearMessages();
        EXPECT_FALSE(m_session.SearchFor(false, text));
        EXPECT_THAT(m_doc.m_messages, ElementsAre(std::string("Searching for: ") + text, line));
        m_doc.ClearMessages();
        // A typed name reaches the server through Find and through Browse, so both must refuse it
        // with the same line. Only the line for the command itself differs.
        EXPECT_EQ(m_session.BrowseUnderUFN(false, text), 0);
        EXPECT_THAT(m_doc.m_messages, ElementsAre(std::string("Browse under: ") + text, line));
    }
    // Covers all refused names at once, since the record of searches is never reset. It has to
    // stand before the accepted names, which do send searches.
    EXPECT_THAT(Searches(), ElementsAre());

    // Valid types go into the level search as written, without blanks.
    const std::pair<const char*, const char*> accepted[] = {
        {"cn=berg", "(|(cn=berg))"},
        {"CN=berg", "(|(CN=berg))"},
        {"2.5.4.3=berg", "(|(2.5.4.3=berg))"},
        {"cn;lang-sv=berg", "(|(cn;lang-sv=berg))"},
        {"cn;x-a;lang-sv=berg", "(|(cn;x-a;lang-sv=berg))"},
        {"cn =berg", "(|(cn=berg))"},
        {"cn=Ann+ sn=berg", "(|(cn=Ann))"},
    };
    for (const auto& [text, filter] : accepted) {
        // The record grows from name to name, so the check counts from here. Each accepted name
        // sends a lookup and then one level search, and the filter of interest is the last.
        const std::size_t before = Filters().size();
        // False because the responder has no entry to offer, not because the type was refused; the
        // two searches sent tell the difference.
        EXPECT_FALSE(m_session.SearchFor(false, text));
        const auto filters = Filters();
        ASSERT_EQ(filters.size(), before + 2) << text;
        // For "cn=Ann+ sn=berg" just the first pair of the component goes into the filter,
        // although the types of both are checked.
        EXPECT_EQ(filters.back(), filter);
    }
}

// An error line carries the server's text of its own request only, never
// the text of the one before.
TEST_F(ResponderTest, ErrorLinesCarryNoServerTextOfAnEarlierRequest)
{
    // Three ways to fail without a text from the server: the request never leaves, or the
    // connection closes before a result comes. In each the session must not reach back to the text
    // of the result before.
    const std::function<void()> failing[] = {
        // The library refuses the filter before anything is sent.
        [this] {
            CLdapResult result;
            // The closing parenthesis is missing, so libldap cannot encode the filter and returns
            // an error of its own. SearchAndWait logs nothing for the test to check, so
            // ReportError is called to write the line.
            EXPECT_EQ(m_session.SearchAndWait("o=VSK,c=SE", LDAP_SCOPE_BASE, "(cn=x", nullptr, 0, result),
                      LDAP_FILTER_ERROR);
            m_session.ReportError();
        },
        // The connection goes while a search waits, and while an update waits.
        [this] {
            Queue(Responder::Disconnect());
            EXPECT_FALSE(m_session.ReadEntry("o=VSK,c=SE"));
        },
        [this] {
            m_responder.QueueAnswer(Responder::Delete, Responder::Disconnect());
            EXPECT_FALSE(m_session.DeleteEntry("o=VSK,c=SE"));
        },
    };
    for (const auto& fail : failing) {
        // The second way drops the connection, so the third needs a new one. The first leaves it
        // open, and the second can use the one from SetUp.
        if (!m_session.IsConnected()) {
            ASSERT_TRUE(Open(m_responder.Host(), m_responder.Port()));
        }
        // Plants a server text that could leak into the next error line. The assertion after it
        // makes sure that the text was really received, or the check further down would prove
        // nothing.
        Queue(Responder::Result(LDAP_INVALID_DN_SYNTAX, "", "invalid DN"));
        EXPECT_FALSE(m_session.ReadEntry("c(n=berg"));
        ASSERT_EQ(m_doc.m_messages.back(), "Error: Invalid DN syntax, invalid DN");
        m_doc.ClearMessages();
        fail();
        ASSERT_FALSE(m_doc.m_messages.empty());
        // Two conditions are needed: the old text must be absent, and the line must still be an
        // error line. rfind with position 0 tests the start of the line only.
        EXPECT_EQ(m_doc.m_messages.back().find("invalid DN"), std::string::npos) << m_doc.m_messages.back();
        EXPECT_EQ(m_doc.m_messages.back().rfind("Error: ", 0), 0u) << m_doc.m_messages.back();
    }
}

TEST_F(ResponderTest, BrowseOfAServerThatNeverAnswers)
{
    // No answer at all, so the Browse stays in its wait until the hook cancels it.
    m_responder.QueueAnswer(Responder::Search, Responder::NeverAnswer());
    m_host.m_nPolls = 0;
    m_host.m_onPoll = [this](int n) {
        // By the 25th poll the session has had time to log "Waiting for results.", which the
        // expected log includes.
        if (n == 25)
            m_session.Cancel();
    };
    EXPECT_EQ(m_session.BrowseUnderDN("o=VSK,c=SE"), 0);
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Browsing: o=VSK,c=SE", "Waiting for results.", "No entries found.",
                                              "Browse aborted."));
    // The request was abandoned: the bind, the root DSE, the search, the abandon.
    ASSERT_TRUE(m_responder.WaitForRequests(4, 2000));
    // The abandon gets no reply, so the responder may record it after the Browse has returned;
    // hence the wait before this check.
    EXPECT_EQ(m_responder.Requests().back().kind, Responder::Abandon);
}


// The server sends the new entries in an order unlike the list's: the first
// new row in the list is selected, not the first or the last that arrived.
TEST_F(ResponderTest, BrowseSelectsTheFirstNewRowWhateverTheServersOrder)
{
    // Rows already in the document: two before the new ones, one among them
    // and one after them.
    for (const char* dn : {"c=SE", "o=VSK,c=SE", "ou=Kilo,o=VSK,c=SE", "ou=Zeta,o=VSK,c=SE"}) {
        // A new object in each round, because InsertEntry takes over the ownership. The rows must
        // exist before the Browse, so that the new ones are sorted in between them.
        auto entry = std::make_unique<CEntry>();
        entry->m_dn.Parse(dn);
        m_doc.InsertEntry(std::move(entry), false, false);
    }
    // The first in sorting order, ou=Alfa, is sent second, so neither the first nor the last
    // arrival is the right row.
    const std::vector<std::string> sent = {"ou=Mitt,o=VSK,c=SE", "ou=Alfa,o=VSK,c=SE", "ou=Norr,o=VSK,c=SE"};
    std::vector<Responder::SEntry> entries;
    for (const std::string& dn : sent)
        entries.push_back(Entry(dn, {{"ou", {dn.substr(3, 4)}}}));
    Queue(Responder::Entries(entries));
    // Drops the list updates recorded so far, so that just those of the Browse are compared.
    m_listUpdates.clear();

    EXPECT_EQ(m_session.BrowseUnderDN("o=VSK,c=SE"), 3);
    // All names share the beginning "ou=" and the same parents, so the plain string order gives
    // ou=Alfa as the first.
    const std::string first = *std::min_element(sent.begin(), sent.end());
    // The list ends up as c=SE, o=VSK, Alfa, Kilo, Mitt, Norr, Zeta, which puts Alfa at row 2.
    // Four old rows and three new ones make the seven checked below.
    const int firstRow = 2;
    ASSERT_EQ(m_doc.m_nEntries, 7);
    EXPECT_EQ(m_doc.m_nSelected, firstRow);
    ASSERT_TRUE(m_doc.GetSelectedEntry());
    EXPECT_EQ(m_doc.GetSelectedEntry()->m_dn.Format(1), first);
    EXPECT_THAT(m_listUpdates, ElementsAre(std::make_pair(firstRow, 1)));
}

// The limits given to the connection go out with every search, each in its
// own field.
TEST_F(ResponderTest, SizeAndTimeLimitsAreSentWithEverySearch)
{
    // The limits are given when the connection is opened, so the one from SetUp has to be
    // replaced. 7 and 13 differ, so a size limit sent as the time limit would be noticed.
    m_session.Unbind();
    ASSERT_TRUE(m_session.OpenAndBind(m_responder.Host(), m_responder.Port(), false, "", "", 7, 13,
                                      CConnectionSecurity()));
    ASSERT_TRUE(m_session.SetAttributeList(AttributeTable()));
    m_session.BrowseUnderDN("o=VSK,c=SE");
    m_session.SearchFor(false, "keldorn,tekra,vsk,se");
    const auto searches = Searches();
    // The Browse sends one search and the Find at least a lookup and a level search. Without this
    // minimum the loop could pass on an empty list.
    ASSERT_GE(searches.size(), 3u);
    for (const auto& search : searches) {
        EXPECT_EQ(search.nSizeLimit, 7) << search.strFilter;
        EXPECT_EQ(search.nTimeLimit, 13) << search.strFilter;
    }
}

// A cancelled search of a Find is abandoned, by its own message id.
struct SCancelledSearchCase {
    const char* name;
    // May be empty, in which case the first lookup is the search that is cancelled.
    std::vector<Responder::SAnswer> answered;  // the searches before the one that never ends
    std::vector<std::string> lines;
};

void PrintTo(const SCancelledSearchCase& c, std::ostream* os)
{
    *os << c.name;
}

class CancelledSearchTest : public ResponderTest, public ::testing::WithParamInterface<SCancelledSearchCase> {};

TEST_P(CancelledSearchTest, IsAbandoned)
{
    const SCancelledSearchCase& c = GetParam();
    for (const auto& answer : c.answered)
        Queue(answer);
    Queue(Responder::NeverAnswer());
    // The number of searches that the responder has seen once the unanswered one has arrived: 1
    // for the lookup, 2 for the level search.
    const std::size_t pending = c.answered.size() + 1;
    m_host.m_onPoll = [this, pending](int) {
        // Cancels on the arrival of the request and not after a number of polls, so the search is
        // surely on its way and there is something to abandon.
        if (Searches().size() == pending)
            m_session.Cancel();
    };
    EXPECT_FALSE(m_session.SearchFor(false, "keldorn,tekra,vsk,se"));
    EXPECT_THAT(m_doc.m_messages, ElementsAreArray(c.lines));
    // Bind, the root DSE, the searches, the abandon.
    ASSERT_TRUE(m_responder.WaitForRequests(pending + 3, 2000));
    const auto requests = m_responder.Requests();
    // Two requests from opening the connection, the searches and the abandon, so 4 or 5 in all.
    // The exact count shows that the Find sent nothing after it was cancelled.
    ASSERT_EQ(requests.size(), pending + 3);
    EXPECT_EQ(requests.back().kind, Responder::Abandon);
    // An abandon names its target by message id. Taking the id of the last search rules out that
    // an earlier, already answered request was named.
    EXPECT_EQ(requests.back().nAbandonId, Searches().back().nMsgId);
}

INSTANTIATE_TEST_SUITE_P(
    FindSearches, CancelledSearchTest,
    ::testing::Values(SCancelledSearchCase{"Lookup",
                                           {},
                                           {"Searching for: keldorn,tekra,vsk,se", "Search aborted."}},
                      SCancelledSearchCase{"LevelSearch",
                                           {Responder::Result(LDAP_NO_SUCH_OBJECT)},
                                           {"Searching for: keldorn,tekra,vsk,se",
                                            "Searching (exact) for: se under root", "Search aborted."}}),
    [](const ::testing::TestParamInfo<SCancelledSearchCase>& testInfo) { return testInfo.param.name; });

// A cancelled update is abandoned and logs its own line, and no error.
struct SCancelledUpdateCase {
    const char* name;
    // The kind whose answer is withheld and which must then be found in the record.
    Responder::ERequestKind kind;
    std::function<bool(CLdapSession&)> run;
    std::vector<std::string> lines;
};

void PrintTo(const SCancelledUpdateCase& c, std::ostream* os)
{
    *os << c.name;
}

class CancelledUpdateTest : public ResponderTest, public ::testing::WithParamInterface<SCancelledUpdateCase> {};

TEST_P(CancelledUpdateTest, IsAbandonedWithItsLine)
{
    const SCancelledUpdateCase& c = GetParam();
    m_responder.QueueAnswer(c.kind, Responder::NeverAnswer());
    m_host.m_onPoll = [this](int) {
        // Bind, root DSE read and the update itself make three, so the cancel comes when the
        // update has reached the responder. Once the abandon is recorded the count is four and the
        // condition no longer holds.
        if (m_responder.Requests().size() == 3)
            m_session.Cancel();
    };
    EXPECT_FALSE(c.run(m_session));
    EXPECT_THAT(m_doc.m_messages, ElementsAreArray(c.lines));
    // Bind, the root DSE, the update, the abandon.
    ASSERT_TRUE(m_responder.WaitForRequests(4, 2000));
    const auto requests = m_responder.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[2].kind, c.kind);
    EXPECT_EQ(requests[3].kind, Responder::Abandon);
    // Ties the abandon to the update just sent, whichever of the four kinds it was.
    EXPECT_EQ(requests[3].nAbandonId, requests[2].nMsgId);
}

INSTANTIATE_TEST_SUITE_P(
    Updates, CancelledUpdateTest,
    ::testing::Values(
        SCancelledUpdateCase{"Modify", Responder::Modify,
                             [](CLdapSession& s) {
                                 // The entry gives the name and the second object just the
                                 // attributes to add, so the latter needs no DN. Both are lent to
                                 // the session for the length of the call and stay owned here.
                                 const auto entry = MakeEntry("cn=Ann,o=VSK,c=SE", {{"cn", {"Ann"}}});
                                 const auto add = MakeEntry("", {{"title", {"Chief"}}});
                                 return s.ModifyEntry(entry.get(), nullptr, add.get());
                             },
                             {"Modify: cn=Ann, o=VSK, c=SE", "Modify entry aborted."}},
        SCancelledUpdateCase{"Add", Responder::Add,
                             [](CLdapSession& s) {
                                 // Adding an entry takes its name from the first object. Modify
                                 // and Add log that name with a blank after each comma, whereas
                                 // the commands that get a DN as text log it as it was passed.
                                 const auto entry = MakeEntry("cn=New,o=VSK,c=SE", {{"objectClass", {"person"}}});
                                 const auto add = MakeEntry("", {{"sn", {"New"}}});
                                 return s.AddEntry(entry.get(), nullptr, add.get());
                             },
                             {"New: cn=New, o=VSK, c=SE", "Add new entry aborted."}},
        SCancelledUpdateCase{"ModifyRDN", Responder::ModifyRDN,
                             [](CLdapSession& s) { return s.ModifyRDN("cn=Ann,o=VSK,c=SE", "cn=Anna"); },
                             {"Modify RDN: cn=Ann,o=VSK,c=SE", "Modify RDN aborted."}},
        SCancelledUpdateCase{"Delete", Responder::Delete,
                             [](CLdapSession& s) { return s.DeleteEntry("cn=Ann,o=VSK,c=SE"); },
                             {"Delete: cn=Ann,o=VSK,c=SE", "Delete aborted."}}),
    [](const ::testing::TestParamInfo<SCancelledUpdateCase>& testInfo) { return testInfo.param.name; });

// A connection that closes while a request waits ends the wait without a
// result: a failure, reported, never taken for an answer.
struct SDisconnectCase {
    const char* name;
    // Each answer goes to the queue of its own kind; those before the last bring a Find to the
    // step where the connection is to break.
    std::vector<std::pair<Responder::ERequestKind, Responder::SAnswer>> answers;  // the last one disconnects
    // A Browse returns a count, so its case turns "not zero" into success; the test then expects
    // false from each command alike.
    std::function<bool(CLdapSession&)> run;  // true when the command reports success
    std::vector<std::string> lines;          // the log before the error
};

void PrintTo(const SDisconnectCase& c, std::ostream* os)
{
    *os << c.name;
}

class DisconnectTest : public ResponderTest, public ::testing::WithParamInterface<SDisconnectCase> {};

TEST_P(DisconnectTest, IsAnErrorNeverASuccess)
{
    const SDisconnectCase& c = GetParam();
    for (const auto& [kind, answer] : c.answers)
        m_responder.QueueAnswer(kind, answer);
    EXPECT_FALSE(c.run(m_session));
    // The lines so far, then the error: nothing more is sent, nothing is
    // taken as found, added or changed.
    std::vector<std::string> lines = c.lines;
    // The error is the same for all cases, so the table lists just the lines before it. Comparing
    // the whole log also rules out a line such as "Added." or "Password set." after the break.
    lines.push_back("Error: Can't contact LDAP server");
    EXPECT_THAT(m_doc.m_messages, ElementsAreArray(lines));
    EXPECT_EQ(m_doc.m_nEntries, 0);
}

// Closes the connection in place of an answer.
const Responder::SAnswer kGone = Responder::Disconnect();

// The four Find cases break the connection at each kind of step: the first lookup, a later lookup,
// a level search and the read. Lookups write no line, so in the second case the log before the
// error ends with the "Found" line of the level search.
INSTANTIATE_TEST_SUITE_P(
    Requests, DisconnectTest,
    ::testing::Values(
        SDisconnectCase{"FindFirstLookup",
                        {{Responder::Search, kGone}},
                        [](CLdapSession& s) { return s.SearchFor(false, "keldorn,tekra,vsk,se"); },
                        {"Searching for: keldorn,tekra,vsk,se"}},
        SDisconnectCase{"FindLookupBelowAMatchedPart",
                        {{Responder::Search, kVskMatched},
                         {Responder::Search, Responder::Entries({Entry("ou=Tekra,o=VSK,c=SE")})},
                         {Responder::Search, kGone}},
                        [](CLdapSession& s) { return s.SearchFor(false, "keldorn,tekra,vsk,se"); },
                        {"Searching for: keldorn,tekra,vsk,se", "Searching (exact) for: tekra under o=VSK,c=SE",
                         "Found: ou=Tekra,o=VSK,c=SE"}},
        SDisconnectCase{"FindLevelSearch",
                        {{Responder::Search, kVskMatched}, {Responder::Search, kGone}},
                        [](CLdapSession& s) { return s.SearchFor(false, "keldorn,tekra,vsk,se"); },
                        {"Searching for: keldorn,tekra,vsk,se", "Searching (exact) for: tekra under o=VSK,c=SE"}},
        SDisconnectCase{"FindReadOfTheEntry",
                        {{Responder::Search, Responder::Entries({Entry("cn=Ann,o=VSK,c=SE")})},
                         {Responder::Search, kGone}},
                        [](CLdapSession& s) { return s.SearchFor(false, "cn=Ann,o=VSK,c=SE"); },
                        {"Searching for: cn=Ann,o=VSK,c=SE", "Found: cn=Ann,o=VSK,c=SE", "Retrieving attributes."}},
        SDisconnectCase{"Browse",
                        {{Responder::Search, kGone}},
                        [](CLdapSession& s) { return s.BrowseUnderDN("o=VSK,c=SE") != 0; },
                        {"Browsing: o=VSK,c=SE"}},
        SDisconnectCase{"Modify",
                        {{Responder::Modify, kGone}},
                        [](CLdapSession& s) {
                            // The update may or may not have been carried out by a server that
                            // goes away like this; the command reports a failure because no result
                            // arrived.
                            const auto entry = MakeEntry("cn=Ann,o=VSK,c=SE", {{"cn", {"Ann"}}});
                            const auto add = MakeEntry("", {{"title", {"Chief"}}});
                            return s.ModifyEntry(entry.get(), nullptr, add.get());
                        },
                        {"Modify: cn=Ann, o=VSK, c=SE"}},
        SDisconnectCase{"Add",
                        {{Responder::Add, kGone}},
                        [](CLdapSession& s) {
                            const auto entry = MakeEntry("cn=New,o=VSK,c=SE", {{"objectClass", {"person"}}});
                            const auto add = MakeEntry("", {{"sn", {"New"}}});
                            return s.AddEntry(entry.get(), nullptr, add.get());
                        },
                        {"New: cn=New, o=VSK, c=SE"}},
        SDisconnectCase{"Delete",
                        {{Responder::Delete, kGone}},
                        [](CLdapSession& s) { return s.DeleteEntry("cn=Ann,o=VSK,c=SE"); },
                        {"Delete: cn=Ann,o=VSK,c=SE"}},
        SDisconnectCase{"ModifyRDN",
                        {{Responder::ModifyRDN, kGone}},
                        [](CLdapSession& s) { return s.ModifyRDN("cn=Ann,o=VSK,c=SE", "cn=Anna"); },
                        {"Modify RDN: cn=Ann,o=VSK,c=SE"}},
        SDisconnectCase{"SetPassword",
                        {{Responder::Extended, kGone}},
                        [](CLdapSession& s) { return s.SetPassword("cn=Ann,o=VSK,c=SE", "Typed-Secret"); },
                        {"Set password: cn=Ann,o=VSK,c=SE"}}),
    [](const ::testing::TestParamInfo<SDisconnectCase>& testInfo) { return testInfo.param.name; });

// What a read asks the server for, by SetReadAll and ManageDsaIT: the
// attribute list, or "*"; "+" for the operational ones, which hold ref; ref
// beside a list that has no "+".
struct SRequestedCase {
    const char* name;
    // Asks for the user attributes as a whole, so that "*" takes the place of the list.
    bool bUser;
    bool bOperational;
    // Switches the referral option that makes referral objects readable as entries, and with it
    // the interest in their ref attribute.
    bool bManageDsaIT;
    std::vector<std::string> requested;
};

class RequestedAttributesTest : public ResponderTest, public ::testing::WithParamInterface<SRequestedCase> {
public:
    // The fixture's attribute list as requested (the types after a comma),
    // then more.
    static std::vector<std::string> WithList(const std::vector<std::string>& more)
    {
        std::vector<std::string> names;
        for (const std::string& name : AttributeTable())
            names.push_back(name.substr(name.find(',') + 1));
        names.insert(names.end(), more.begin(), more.end());
        return names;
    }
};

TEST_P(RequestedAttributesTest, ReadAndBrowseAskForTheChosenAttributes)
{
    const SRequestedCase& c = GetParam();
    CLdapSession::SReferralOptions options;
    options.bManageDsaIT = c.bManageDsaIT;
    // Set on the open connection and expected to apply from the next search on, without a new
    // bind.
    m_session.SetReferralOptions(options);
    m_session.SetReadAll(c.bUser, c.bOperational);
    // ReadEntry needs exactly one entry to succeed, whereas the Browse further down may come back
    // empty, since only its request is examined.
    Queue(Responder::Entries({Entry("cn=A,o=VSK,c=SE")}));
    ASSERT_TRUE(m_session.ReadEntry("cn=A,o=VSK,c=SE"));
    Queue(Responder::Entries({}));
    m_session.BrowseUnderDN("o=VSK,c=SE");
    const std::vector<Responder::SRequest> searches = Searches();
    ASSERT_GE(searches.size(), 2u);
    // Counted from the end, so the two searches are found whatever was sent before them. The
    // minimum of two asserted above keeps the index from running below zero.
    EXPECT_EQ(searches[searches.size() - 2].attributes, c.requested) << "read";
    EXPECT_EQ(searches.back().attributes, c.requested) << "browse";
}

// The eight cases are all combinations of the three switches. ref is requested by name in just two
// of them, where ManageDsaIT is on and the operational attributes are off.
INSTANTIATE_TEST_SUITE_P(
    Choices, RequestedAttributesTest,
    ::testing::Values(SRequestedCase{"TheList", false, false, false, RequestedAttributesTest::WithList({})},
                      SRequestedCase{"TheListWithRef", false, false, true, RequestedAttributesTest::WithList({"ref"})},
                      SRequestedCase{"TheListAndOperational", false, true, false, RequestedAttributesTest::WithList({"+"})},
                      SRequestedCase{"TheListAndOperationalWithManageDsaIT", false, true, true, RequestedAttributesTest::WithList({"+"})},
                      SRequestedCase{"EveryUserAttribute", true, false, false, {"*"}},
                      SRequestedCase{"EveryUserAttributeWithRef", true, false, true, {"*", "ref"}},
                      SRequestedCase{"Everything", true, true, false, {"*", "+"}},
                      SRequestedCase{"EverythingWithManageDsaIT", true, true, true, {"*", "+"}}),
    [](const ::testing::TestParamInfo<SRequestedCase>& one) { return std::string(one.param.name); });

} // namespace
