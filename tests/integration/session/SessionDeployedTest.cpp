#include "CSessionFixture.h"
#include "model/CEntry.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <memory>
#include <tuple>

#include <unistd.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

namespace {

constexpr const char* kStaff = "ou=Staff,dc=example,dc=org";
constexpr int kStaffSize = 2000;

bool HasErrorLine(const std::vector<std::string>& messages)
{
    return std::any_of(messages.begin(), messages.end(),
                       [](const std::string& line) { return line.rfind("Error:", 0) == 0; });
}

using Server = CSampleDirectory::Server;

std::string ServerTestName(const ::testing::TestParamInfo<Server>& info)
{
    return CSampleDirectory::ServerName(info.param);
}

// A server whose tree starts below the root (dc=example,dc=org and
// dc=example,dc=com) and keeps a size limit of 500 (slapd's default), on
// slapd and on 389 Directory Server alike.
class DeployedBase : public CSessionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir().IsRunning()) << Dir().ErrorText();
        ASSERT_TRUE(Open(Dir()));
        m_doc.ClearMessages();
    }

    virtual Server ServerKind() const = 0;
    CSampleDirectory& Dir() const { return CSampleDirectory::SharedDeployed(ServerKind()); }

    // The search requests the server received for base since the mark.
    static std::vector<CSampleDirectory::SSearch> SearchesOf(const CSampleDirectory& dir, const std::string& base)
    {
        std::vector<CSampleDirectory::SSearch> searches;
        for (const auto& search : dir.ReceivedSearches()) {
            if (search.strBase == base)
                searches.push_back(search);
        }
        return searches;
    }
};

class DeployedTest : public DeployedBase, public ::testing::WithParamInterface<Server> {
protected:
    Server ServerKind() const override { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Servers, DeployedTest, ::testing::Values(CSampleDirectory::slapd, CSampleDirectory::ds389),
                         ServerTestName);

TEST_P(DeployedTest, TheRootDSENamesTheContextsAndOffersPaging)
{
    // Each server in its own order: slapd as configured, 389 Directory Server sorted.
    EXPECT_THAT(m_session.GetRootDSE().GetNamingContexts(),
                UnorderedElementsAre("dc=example,dc=org", "dc=example,dc=com"));
    EXPECT_TRUE(m_session.GetRootDSE().SupportsControl(CRootDSE::kPagedResults));
    EXPECT_FALSE(m_session.GetRootDSE().IsTreeFromRoot());
}

struct SFindCase {
    const char* name;
    const char* typed;
    const char* dn;
    const char* context;
};

class DeployedFindTest : public DeployedBase,
                         public ::testing::WithParamInterface<std::tuple<Server, SFindCase>> {
protected:
    Server ServerKind() const override { return std::get<0>(GetParam()); }
};

// The top of the name reaches the naming context, the rest is resolved
// below it as from the root of the sample.
TEST_P(DeployedFindTest, ResolvesThroughTheNamingContext)
{
    const SFindCase& c = std::get<1>(GetParam());
    ASSERT_TRUE(m_session.SearchFor(false, c.typed)) << ::testing::PrintToString(m_doc.m_messages);
    ASSERT_EQ(m_doc.m_nEntries, 1);
    EXPECT_EQ(m_doc.m_entries[0]->m_dn.Format(1), c.dn);
    EXPECT_THAT(m_doc.m_messages, Contains(std::string("Naming context: ") + c.context));
    EXPECT_FALSE(HasErrorLine(m_doc.m_messages)) << ::testing::PrintToString(m_doc.m_messages);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DeployedFindTest,
    ::testing::Combine(::testing::Values(CSampleDirectory::slapd, CSampleDirectory::ds389),
                       ::testing::Values(SFindCase{"Context", "example,org", "dc=example,dc=org", "dc=example,dc=org"},
                      SFindCase{"Unit", "people,example,org", "ou=People,dc=example,dc=org", "dc=example,dc=org"},
                      SFindCase{"Person", "ann berglund,people,example,org",
                                "cn=Ann Berglund,ou=People,dc=example,dc=org", "dc=example,dc=org"},
                      SFindCase{"OtherContext", "people,example,com", "ou=People,dc=example,dc=com",
                                "dc=example,dc=com"},
                      SFindCase{"UnitWithAComma", "\"Research, Development\",example,org",
                                "ou=Research\\2C Development,dc=example,dc=org", "dc=example,dc=org"})),
    [](const ::testing::TestParamInfo<std::tuple<Server, SFindCase>>& testInfo) {
        return std::string(std::get<1>(testInfo.param).name) + "_" +
               CSampleDirectory::ServerName(std::get<0>(testInfo.param));
    });

TEST_P(DeployedTest, ANameOutsideEveryContextSaysWhichContextsThereAre)
{
    EXPECT_FALSE(m_session.SearchFor(false, "people,example,net"));
    // The contexts in the order the server lists them.
    const std::string contexts = GetParam() == CSampleDirectory::slapd ? "dc=example,dc=org; dc=example,dc=com"
                                                                        : "dc=example,dc=com; dc=example,dc=org";
    EXPECT_THAT(m_doc.m_messages, Contains("No naming context of the server matches: people, example, net (the "
                                           "server's naming contexts: " + contexts + ")."));
    EXPECT_EQ(m_doc.m_nEntries, 0);
}

TEST_P(DeployedTest, BrowseOfTheRootListsTheNamingContexts)
{
    EXPECT_EQ(m_session.BrowseUnderUFN(false, ""), 2);
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Browse under: root", "Added 2 entries."));
    EXPECT_THAT(EntryDNs(), ElementsAre("dc=example,dc=com", "dc=example,dc=org"));
    // Read as entries, with their attributes.
    EXPECT_NE(m_doc.m_entries[1]->FindAttribute("o"), nullptr);
}

// The server stops an unpaged search at 500; pages of 500 bring the whole
// unit, in several requests, with one running count and no error.
TEST_P(DeployedTest, APagedBrowseBringsEveryEntryPastTheServerLimit)
{
    Dir().MarkLog();
    EXPECT_EQ(m_session.BrowseUnderDN(kStaff), kStaffSize);
    EXPECT_EQ(m_doc.m_nEntries, kStaffSize);
    EXPECT_THAT(m_doc.m_messages, ElementsAre(std::string("Browsing: ") + kStaff, "Added 2000 entries."));
    EXPECT_FALSE(m_session.WasResultCut());
    const auto searches = SearchesOf(Dir(), kStaff);
    ASSERT_GE(searches.size(), 4u);
    for (const auto& search : searches) {
        EXPECT_TRUE(search.bAnswered);
        EXPECT_EQ(search.nCode, 0);
        EXPECT_LE(search.nEntries, 500);
    }
}

TEST_P(DeployedTest, WithoutPagingTheServerLimitCutsTheBrowseAndSaysSo)
{
    m_session.SetPageSize(0);
    EXPECT_EQ(m_session.BrowseUnderDN(kStaff), 500);
    m_session.SetPageSize(CLdapSession::kDefaultPageSize);
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre(std::string("Browsing: ") + kStaff, "Added 500 entries.", "Error: Size limit exceeded",
                            "Showing 500 entries: the server's size limit stopped the rest."));
    EXPECT_TRUE(m_session.WasResultCut());
    EXPECT_FALSE(m_session.HasFailed());
}

// The size limit of Configure Search still counts over all the pages.
TEST_P(DeployedTest, TheSizeLimitSettingCountsOverThePages)
{
    m_session.Unbind();
    ASSERT_TRUE(Open(Dir().Host(), Dir().Port(), false, std::string(), std::string(), 1200));
    m_doc.ClearMessages();
    EXPECT_EQ(m_session.BrowseUnderDN(kStaff), 1200);
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre(std::string("Browsing: ") + kStaff, "Added 1200 entries.", "Error: Size limit exceeded",
                            "Showing 1200 entries: the size limit of Configure Search (1200) stopped the rest."));
}

// Cancel during the second page abandons it; the kept connection serves
// the next Browse in full.
TEST_P(DeployedTest, CancelDuringTheSecondPageAbandonsItAndTheNextBrowseWorks)
{
    CSampleDirectory& dir = Dir();
    m_session.Unbind();
    ASSERT_TRUE(Open(dir));
    m_doc.ClearMessages();
    dir.MarkLog();
    m_host.m_onPoll = [this](int) {
        if (m_session.GetEntriesReceived() > 600)
            m_session.Cancel();
    };
    const int received = m_session.BrowseUnderDN(kStaff);
    m_host.m_onPoll = nullptr;
    EXPECT_GT(received, 500);
    EXPECT_LT(received, kStaffSize);
    EXPECT_EQ(m_doc.m_messages.back(), "Browse aborted.");
    // The abandon reaches the server after the request it names.
    for (int i = 0; i < 50 && dir.ReceivedAbandons().empty(); ++i)
        usleep(20000);
    EXPECT_FALSE(dir.ReceivedAbandons().empty()) << dir.LogSinceMark();

    // The next command, as the window starts it, on the kept connection.
    ASSERT_TRUE(Open(dir));
    ASSERT_TRUE(m_session.IsConnected());
    m_doc.ClearMessages();
    EXPECT_EQ(m_session.BrowseUnderDN(kStaff), kStaffSize) << ::testing::PrintToString(m_doc.m_messages);
    EXPECT_FALSE(HasErrorLine(m_doc.m_messages)) << ::testing::PrintToString(m_doc.m_messages);
    EXPECT_EQ(m_doc.m_nEntries, kStaffSize);
}

// A server whose limit binds paged searches as well.
class DeployedStrictTest : public ::testing::TestWithParam<Server> {};

INSTANTIATE_TEST_SUITE_P(Servers, DeployedStrictTest,
                         ::testing::Values(CSampleDirectory::slapd, CSampleDirectory::ds389), ServerTestName);

TEST_P(DeployedStrictTest, ALimitThatStillBitesKeepsWhatCameAndSaysSo)
{
    CSampleDirectory dir(GetParam(), CSampleDirectory::deployedStrict);
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    CTestSessionHost host;
    CQuorDoc doc;
    doc.OnNewDocument();
    CLdapSession session(host, doc);
    ASSERT_TRUE(session.OpenAndBind(dir.Host(), dir.Port(), false, "", "", 0, 0));
    ASSERT_TRUE(session.SetAttributeList({"cn", "sn"}));
    doc.ClearMessages();
    EXPECT_EQ(session.BrowseUnderDN(kStaff), 500);
    EXPECT_THAT(doc.m_messages,
                ElementsAre(std::string("Browsing: ") + kStaff, "Added 500 entries.", "Error: Size limit exceeded",
                            "Showing 500 entries: the server's size limit stopped the rest."));
    EXPECT_TRUE(session.WasResultCut());

    // A Find whose level search meets the limit offers what came, and says
    // that the list is partial.
    doc.ClearMessages();
    host.m_nAnswer = 0;
    EXPECT_TRUE(session.SearchFor(false, "*,staff,example,org"));
    EXPECT_EQ(host.m_choiceTexts.size(), 500u);
    EXPECT_THAT(host.m_strChoiceText, HasSubstr("The list is partial: the server's size limit stopped the rest."));
    session.Unbind();
}

// What the UFN box shows for an entry finds that entry again: values with
// commas, multi-valued RDNs and names in every script of the unit.
TEST_P(DeployedTest, EveryListedEntryIsFoundAgainFromItsUFNText)
{
    for (const char* base : {"", "dc=example,dc=org", "ou=People,dc=example,dc=org",
                             "ou=Research\\, Development,dc=example,dc=org", kStaff})
        m_session.BrowseUnderDN(base);
    ASSERT_GT(m_doc.m_nEntries, kStaffSize);
    std::vector<std::pair<std::string, std::string>> names;
    for (int row = 0; row < m_doc.m_nEntries; ++row) {
        const CEntry& entry = *m_doc.GetEntry(row);
        // The unit's people are alike: every 40th is enough.
        if (entry.m_dn.Format(1).find(kStaff) != std::string::npos && row % 40 != 0)
            continue;
        for (const bool bTypes : {false, true})
            names.emplace_back(entry.FormatUFN(bTypes), entry.m_dn.Format(1));
    }
    ASSERT_THAT(names, Contains(std::make_pair(std::string("cn=Ann Berg+uid=aberg, People, example, org"),
                                               std::string("cn=Ann Berg+ uid=aberg,ou=People,dc=example,dc=org"))));

    CTestSessionHost host;
    CQuorDoc doc;
    doc.OnNewDocument();
    CLdapSession session(host, doc);
    ASSERT_TRUE(session.OpenAndBind(Dir().Host(), Dir().Port(), false, "", "", 0, 0));
    ASSERT_TRUE(session.SetAttributeList({"cn"}));
    for (const auto& [text, dn] : names) {
        doc.ClearMessages();
        doc.ClearDocument();
        EXPECT_TRUE(session.SearchFor(false, text)) << text << ::testing::PrintToString(doc.m_messages);
        EXPECT_EQ(host.m_nChoices, 0) << text;
        if (doc.m_nEntries == 1) {
            EXPECT_EQ(doc.m_entries[0]->m_dn.Format(1), dn) << text;
        }
    }
    session.Unbind();
}

} // namespace
