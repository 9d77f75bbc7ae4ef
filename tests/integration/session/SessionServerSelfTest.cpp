#include "support/CScriptedResponder.h"
#include "CSessionFixture.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

using Responder = CScriptedResponder;

const std::string kTekra = "ou=Tekra,o=VSK,c=SE";

std::vector<Responder::SEntry> People(int count)
{
    std::vector<Responder::SEntry> people;
    for (int i = 0; i < count; ++i)
        people.push_back({"cn=Person " + std::to_string(i) + "," + kTekra, {{"cn", {"Person " + std::to_string(i)}}}});
    return people;
}

// What a server says of itself in its root DSE, and the session that
// follows it: paging, naming contexts, references and limits, played by a
// scripted responder.
class ServerSelfTest : public CSessionFixture {
protected:
    void SetUp() override { ASSERT_TRUE(m_responder.IsRunning()); }

    // Connects to a server whose root DSE names these contexts and controls.
    void Connect(const std::vector<std::string>& contexts, const std::vector<std::string>& controls)
    {
        m_responder.QueueAnswer(Responder::RootDSE, Responder::Entries({Responder::RootDSEEntry(contexts, controls)}));
        ASSERT_TRUE(Open(m_responder.Host(), m_responder.Port()));
        m_doc.ClearMessages();
    }

    std::vector<Responder::SRequest> Searches() const { return m_responder.Requests(Responder::Search); }

    Responder m_responder;
};

const std::vector<std::string> kPaging = {CRootDSE::kPagedResults};

// The pages come one request after the other, each carrying the cookie of
// the page before it, into one running count.
TEST_F(ServerSelfTest, BrowsePagesWhenTheServerOffersIt)
{
    m_session.SetPageSize(2);
    Connect({""}, kPaging);
    for (const auto& page : Responder::PagedAnswers(People(5), 2))
        m_responder.QueueAnswer(Responder::Search, page);
    EXPECT_EQ(m_session.BrowseUnderDN(kTekra), 5);
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Browsing: " + kTekra, "Added 5 entries."));
    const auto searches = Searches();
    ASSERT_EQ(searches.size(), 3u);
    std::string cookie;
    for (const auto& search : searches) {
        EXPECT_TRUE(search.bPaged);
        EXPECT_EQ(search.nPageSize, 2);
        EXPECT_EQ(search.strPagedCookie, cookie);
        ASSERT_FALSE(search.controls.empty());
        // A server that cannot page may answer in one piece.
        EXPECT_FALSE(search.controls.front().bCritical);
        cookie = std::string("\0after ", 7) + std::to_string(2 * (&search - searches.data() + 1));
    }
}

// A server that answers every page with a cookie and no entries would keep
// the search going for ever; after a hundred such pages it is given up.
TEST_F(ServerSelfTest, EndlessEmptyPagesAreGivenUp)
{
    m_session.SetPageSize(2);
    Connect({""}, kPaging);
    Responder::SAnswer empty = Responder::Entries({});
    empty.resultControls = {Responder::PagedResponse("again")};
    for (int i = 0; i < 105; ++i)
        m_responder.QueueAnswer(Responder::Search, empty);
    EXPECT_EQ(m_session.BrowseUnderDN(kTekra), 0);
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Browsing: " + kTekra,
                            "Error: Other (e.g., implementation specific) error, the server sent 100 pages without "
                            "entries; the search is given up"));
    EXPECT_EQ(Searches().size(), 100u);
    EXPECT_TRUE(m_session.HasFailed());
}

struct SUnpagedCase {
    const char* name;
    std::vector<std::string> controls;  // of the root DSE
    int pageSize;
};

class UnpagedTest : public ServerSelfTest, public ::testing::WithParamInterface<SUnpagedCase> {};

TEST_P(UnpagedTest, SendsNoPageControl)
{
    m_session.SetPageSize(GetParam().pageSize);
    Connect({""}, GetParam().controls);
    m_responder.QueueAnswer(Responder::Search, Responder::Entries(People(3)));
    EXPECT_EQ(m_session.BrowseUnderDN(kTekra), 3);
    ASSERT_EQ(Searches().size(), 1u);
    EXPECT_TRUE(Searches().front().controls.empty());
}

INSTANTIATE_TEST_SUITE_P(Servers, UnpagedTest,
                         ::testing::Values(SUnpagedCase{"NotOffered", {"1.3.6.1.4.1.4203.1.10.1"}, 500},
                                           SUnpagedCase{"PageSizeZero", kPaging, 0},
                                           SUnpagedCase{"NoRootDSE", {}, 500}),
                         [](const ::testing::TestParamInfo<SUnpagedCase>& testInfo) { return testInfo.param.name; });

// A server that lists the control but refuses it gets the unpaged request,
// then and for the rest of the connection.
TEST_F(ServerSelfTest, ARefusedPageControlFallsBackToTheUnpagedRequest)
{
    Connect({""}, kPaging);
    m_responder.QueueAnswer(Responder::Search,
                            Responder::Result(LDAP_UNAVAILABLE_CRITICAL_EXTENSION, "", "no paging here"));
    m_responder.QueueAnswer(Responder::Search, Responder::Entries(People(3)));
    m_responder.QueueAnswer(Responder::Search, Responder::Entries(People(2)));
    EXPECT_EQ(m_session.BrowseUnderDN(kTekra), 3);
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Browsing: " + kTekra, "Added 3 entries."));
    EXPECT_EQ(m_session.BrowseUnderDN(kTekra), 2);
    const auto searches = Searches();
    ASSERT_EQ(searches.size(), 3u);
    EXPECT_TRUE(searches[0].bPaged);
    EXPECT_FALSE(searches[1].bPaged);
    EXPECT_FALSE(searches[2].bPaged);
}

// Entries after a continuation reference are read on; the reference is
// logged with its URLs, and the count goes on in a new line.
TEST_F(ServerSelfTest, BrowseReadsPastContinuationReferences)
{
    Connect({""}, {});
    Responder::SAnswer answer = Responder::Entries(People(3));
    answer.references = {{1, {"ldap://b.example:389/ou=Labs,ou=Tekra,o=VSK,c=SE??one", "ldap://c.example/"}}};
    m_responder.QueueAnswer(Responder::Search, answer);
    // Not followed: the search itself goes on past them.
    m_session.SetReferralOptions({false, false, false});
    EXPECT_EQ(m_session.BrowseUnderDN(kTekra), 3);
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Browsing: " + kTekra, "Added 1 entries.",
                            "Continuation reference: ldap://b.example:389/ou=Labs,ou=Tekra,o=VSK,c=SE??one "
                            "ldap://c.example/",
                            "Added 3 entries."));
    EXPECT_EQ(m_doc.m_nEntries, 3);
}

TEST_F(ServerSelfTest, ALevelSearchReadsPastContinuationReferences)
{
    Connect({""}, {});
    // The lookup matches ou=Tekra; the level search sends a reference
    // before the one match; then the read.
    m_responder.QueueAnswer(Responder::Search, Responder::Result(LDAP_NO_SUCH_OBJECT, kTekra));
    Responder::SAnswer level = Responder::Entries(People(1));
    level.references = {{0, {"ldap://b.example/ou=Labs,ou=Tekra,o=VSK,c=SE"}}};
    m_responder.QueueAnswer(Responder::Search, level);
    m_responder.QueueAnswer(Responder::Search, Responder::Entries(People(1)));
    m_session.SetReferralOptions({false, false, false});
    ASSERT_TRUE(m_session.SearchFor(false, "person 0,tekra,vsk,se"));
    EXPECT_THAT(m_doc.m_messages, Contains("Continuation reference: ldap://b.example/ou=Labs,ou=Tekra,o=VSK,c=SE"));
    EXPECT_THAT(m_doc.m_messages, Contains("Found: cn=Person 0," + kTekra));
    EXPECT_EQ(m_doc.m_nEntries, 1);
}

// A server whose administrative limit (389 Directory Server's look-through
// limit) ends a search after entries came: they are kept and the line says
// which limit stopped the rest; it is no failure.
TEST_F(ServerSelfTest, AnAdministrativeLimitKeepsTheEntriesThatCame)
{
    Connect({""}, {});
    m_responder.QueueAnswer(Responder::Search, Responder::Entries(People(3), LDAP_ADMINLIMIT_EXCEEDED));
    EXPECT_EQ(m_session.BrowseUnderDN(kTekra), 3);
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Browsing: " + kTekra, "Added 3 entries.", "Error: Administrative limit exceeded",
                            "Showing 3 entries: the server's administrative limit stopped the rest."));
    EXPECT_TRUE(m_session.WasResultCut());
    EXPECT_FALSE(m_session.HasFailed());

    // A level search that meets it offers the matches that came, as partial.
    m_responder.QueueAnswer(Responder::Search, Responder::Result(LDAP_NO_SUCH_OBJECT, kTekra));
    m_responder.QueueAnswer(Responder::Search, Responder::Entries(People(2), LDAP_ADMINLIMIT_EXCEEDED));
    m_responder.QueueAnswer(Responder::Search, Responder::Entries({People(2)[1]}));
    m_doc.ClearMessages();
    m_doc.ClearDocument();
    m_host.m_nAnswer = 1;
    ASSERT_TRUE(m_session.SearchFor(false, "person*,tekra,vsk,se"));
    EXPECT_EQ(m_host.m_choiceTexts.size(), 2u);
    EXPECT_THAT(m_host.m_strChoiceText,
                HasSubstr("The list is partial: the server's administrative limit stopped the rest."));
    EXPECT_EQ(m_doc.m_entries[0]->m_dn.Format(1), "cn=Person 1," + kTekra);
}

// Naming contexts that match alike are offered in the Multiple matches
// list; Cancel there ends the Find.
TEST_F(ServerSelfTest, SeveralMatchingNamingContextsAreOffered)
{
    Connect({"o=VSK,c=SE", "o=VSK,l=SE", "dc=example,dc=org"}, {});
    m_responder.QueueAnswer(Responder::Search, Responder::Result(LDAP_NO_SUCH_OBJECT));
    m_host.m_nAnswer = -1;
    EXPECT_FALSE(m_session.SearchFor(false, "keldorn,tekra,vsk,se"));
    EXPECT_THAT(m_host.m_choiceTexts, ElementsAre("VSK,SE", "VSK,l=SE"));
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Searching for: keldorn,tekra,vsk,se",
                                              "Found 2 naming contexts that match.", "Search aborted."));
    // Nothing was searched below either.
    EXPECT_EQ(Searches().size(), 1u);

    // Chosen, the context takes the place of the name's top.
    m_responder.QueueAnswer(Responder::Search, Responder::Result(LDAP_NO_SUCH_OBJECT));
    m_responder.QueueAnswer(Responder::Search,
                            Responder::Entries({{"cn=Erik Keldorn,ou=Tekra,o=VSK,l=SE", {{"cn", {"Erik Keldorn"}}}}}));
    m_responder.QueueAnswer(Responder::Search,
                            Responder::Entries({{"cn=Erik Keldorn,ou=Tekra,o=VSK,l=SE", {{"cn", {"Erik Keldorn"}}}}}));
    m_host.m_nAnswer = 1;
    m_doc.ClearMessages();
    ASSERT_TRUE(m_session.SearchFor(false, "keldorn,tekra,vsk,se"));
    EXPECT_THAT(m_doc.m_messages, Contains("Naming context: o=VSK,l=SE"));
    EXPECT_EQ(Searches()[2].strDN, "cn=keldorn,ou=tekra,o=VSK,l=SE");
    EXPECT_EQ(m_doc.m_entries[0]->m_dn.Format(1), "cn=Erik Keldorn,ou=Tekra,o=VSK,l=SE");
}

} // namespace
