#include "CSessionFixture.h"
#include "support/CDelegatedDirectory.h"
#include "support/CScriptedResponder.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <set>

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr const char* kDelegated = CDelegatedDirectory::kDelegated;

bool Holds(const std::string& log, const std::string& part)
{
    return log.find(part) != std::string::npos;
}

// A holds o=VSK,c=SE; its ou=Tekra is delegated to B by a referral object.
class ReferralTest : public CSessionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dirs().IsRunning()) << Dirs().ErrorText();
        Dirs().A().MarkLog();
        Dirs().B().MarkLog();
    }

    static CDelegatedDirectory& Dirs()
    {
        static CDelegatedDirectory dirs;
        return dirs;
    }

    bool OpenA(const CLdapSession::SReferralOptions& options = CLdapSession::SReferralOptions(), bool bAdmin = false)
    {
        m_session.SetReferralOptions(options);
        const bool bOpen = bAdmin ? OpenAsAdmin(Dirs().A()) : Open(Dirs().A());
        m_doc.ClearMessages();
        return bOpen;
    }

    std::set<std::string> EntrySet() const
    {
        const std::vector<std::string> dns = EntryDNs();
        return std::set<std::string>(dns.begin(), dns.end());
    }

    bool HasErrorLine() const
    {
        return std::any_of(m_doc.m_messages.begin(), m_doc.m_messages.end(),
                           [](const std::string& line) { return line.rfind("Error:", 0) == 0; });
    }
};

TEST_F(ReferralTest, BrowseReadsPastTheReferenceAndFollowsItToB)
{
    ASSERT_TRUE(OpenA());
    EXPECT_EQ(m_session.BrowseUnderDN("o=VSK,c=SE"), 6) << ::testing::PrintToString(m_doc.m_messages);
    EXPECT_EQ(EntrySet(), (std::set<std::string>{"cn=Quor Admin,o=VSK,c=SE", "ou=Arkiv,o=VSK,c=SE",
                                                  "ou=Ekonomi,o=VSK,c=SE", "ou=International,o=VSK,c=SE",
                                                  "ou=Teknik,o=VSK,c=SE", kDelegated}));
    // The reference with B's URL; B's entry for it, as B holds it.
    EXPECT_THAT(m_doc.m_messages, Contains(HasSubstr("Continuation reference: " + Dirs().ReferralUrl())));
    EXPECT_THAT(m_doc.m_messages, Contains(HasSubstr("Following the referral to: " + Dirs().ReferralUrl())));
    EXPECT_FALSE(HasErrorLine());
    EXPECT_NE(m_doc.m_entries[0]->FindAttribute("objectClass"), nullptr);
    // B was asked anonymously, for the referral object's own entry.
    const std::string bLog = Dirs().B().LogSinceMark();
    EXPECT_TRUE(Holds(bLog, "BIND dn=\"\" method=128")) << bLog;
    EXPECT_THAT(Dirs().B().ReceivedBases(), Contains(kDelegated));
}

TEST_F(ReferralTest, FindAndReadBelowTheReferralReachB)
{
    ASSERT_TRUE(OpenA());
    ASSERT_TRUE(m_session.SearchFor(false, "keldorn,tekra,vsk,se")) << ::testing::PrintToString(m_doc.m_messages);
    ASSERT_EQ(m_doc.m_nEntries, 1);
    EXPECT_EQ(m_doc.m_entries[0]->m_dn.Format(1), "cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE");
    std::vector<std::string> phones;
    m_doc.m_entries[0]->GetValues("telephoneNumber", phones);
    EXPECT_FALSE(phones.empty());
    EXPECT_FALSE(HasErrorLine()) << ::testing::PrintToString(m_doc.m_messages);
    EXPECT_THAT(Dirs().B().ReceivedBases(), Contains("cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE"));

    m_doc.ClearMessages();
    m_doc.ClearDocument();
    ASSERT_TRUE(m_session.ReadEntry("cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE"));
    EXPECT_EQ(m_doc.m_nEntries, 1);
}

// A filter search over the delegated unit: A's part, then B's, with the
// same filter, below the unit that the reference names.
TEST_F(ReferralTest, AFilterSearchFollowsTheReferenceWithItsFilter)
{
    ASSERT_TRUE(OpenA());
    EXPECT_EQ(m_session.SearchByFilter("o=VSK,c=SE", LDAP_SCOPE_SUBTREE, "(|(sn=Keldorn)(sn=\\c3\\96berg))", false), 2)
        << ::testing::PrintToString(m_doc.m_messages);
    EXPECT_EQ(EntrySet(), (std::set<std::string>{"cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE",
                                                  "cn=G\xC3\xB6ran \xC3\x96" "berg,ou=Ekonomi,o=VSK,c=SE"}));
    EXPECT_THAT(m_doc.m_messages, Contains(HasSubstr("Following the referral to: " + Dirs().ReferralUrl())));
    EXPECT_FALSE(HasErrorLine()) << ::testing::PrintToString(m_doc.m_messages);
    EXPECT_EQ(m_doc.m_messages.back(), "Added 2 entries.");
    const std::vector<std::string> filters = Dirs().B().ReceivedFilters();
    ASSERT_FALSE(filters.empty()) << Dirs().B().LogSinceMark();
    EXPECT_THAT(filters.back(), HasSubstr("keldorn")) << Dirs().B().LogSinceMark();
    EXPECT_THAT(Dirs().B().ReceivedBases(), Contains(kDelegated));
}

TEST_F(ReferralTest, NotFollowedNothingReachesBAndTheLineNamesIt)
{
    CLdapSession::SReferralOptions options;
    options.bFollow = false;
    ASSERT_TRUE(OpenA(options));
    EXPECT_EQ(m_session.BrowseUnderDN("o=VSK,c=SE"), 5);
    EXPECT_THAT(m_doc.m_messages, Contains(HasSubstr("Continuation reference: " + Dirs().ReferralUrl())));
    EXPECT_THAT(m_doc.m_messages, Not(Contains(HasSubstr("Following"))));

    m_doc.ClearMessages();
    EXPECT_FALSE(m_session.SearchFor(false, "keldorn,tekra,vsk,se"));
    EXPECT_THAT(m_doc.m_messages, Contains(HasSubstr("Error: Referral, the entry is held by ldap://" +
                                                     Dirs().B().Host() + ":" + std::to_string(Dirs().B().Port()))));
    EXPECT_EQ(Dirs().B().LogSinceMark().find("ACCEPT"), std::string::npos) << Dirs().B().LogSinceMark();
}

// Updates are never chased: B sees no change, and the line names B.
TEST_F(ReferralTest, AModifyBelowTheReferralIsNotSentToB)
{
    ASSERT_TRUE(OpenA(CLdapSession::SReferralOptions(), true));
    CEntry entry;
    entry.m_dn.Parse("cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE");
    CEntry toDelete;
    CEntry toAdd;
    CAttribValues title;
    title.m_strType = "title";
    title.m_values = {"Chief architect"};
    toAdd.m_attributes.push_back(title);
    EXPECT_FALSE(m_session.ModifyEntry(&entry, &toDelete, &toAdd));
    EXPECT_THAT(m_doc.m_messages, Contains(HasSubstr("Error: Referral, the entry is held by ldap://" +
                                                     Dirs().B().Host() + ":" + std::to_string(Dirs().B().Port()))));
    EXPECT_TRUE(m_session.HasFailed());
    EXPECT_FALSE(Holds(Dirs().B().LogSinceMark(), " MOD "));
    EXPECT_FALSE(Holds(Dirs().B().LogSinceMark(), "ACCEPT"));
}

// With ManageDsaIT the referral object is an entry of A, with its ref.
TEST_F(ReferralTest, ManageDsaITReadsTheReferralObjectAsAnEntry)
{
    CLdapSession::SReferralOptions options;
    options.bManageDsaIT = true;
    ASSERT_TRUE(OpenA(options));
    EXPECT_EQ(m_session.BrowseUnderDN("o=VSK,c=SE"), 6);
    EXPECT_THAT(m_doc.m_messages, Not(Contains(HasSubstr("Continuation reference"))));
    m_doc.ClearMessages();
    ASSERT_TRUE(m_session.ReadEntry(kDelegated)) << ::testing::PrintToString(m_doc.m_messages);
    const auto found = std::find_if(m_doc.m_entries.begin(), m_doc.m_entries.end(),
                                    [](const auto& entry) { return entry->m_dn.Format(1) == kDelegated; });
    ASSERT_NE(found, m_doc.m_entries.end());
    std::vector<std::string> ref;
    (*found)->GetValues("ref", ref);
    EXPECT_EQ(ref, std::vector<std::string>{Dirs().ReferralUrl()});
    EXPECT_FALSE(Holds(Dirs().B().LogSinceMark(), "ACCEPT"));
}

// B gone: what A holds comes, and a line names B's URL.
TEST(ReferralDownTest, AStoppedServerIsNamedAndTheRestComes)
{
    CDelegatedDirectory dirs;
    ASSERT_TRUE(dirs.IsRunning()) << dirs.ErrorText();
    ASSERT_TRUE(dirs.B().Kill());
    CTestSessionHost host;
    CQuorDoc doc;
    doc.OnNewDocument();
    CLdapSession session(host, doc);
    ASSERT_TRUE(session.OpenAndBind(dirs.A().Host(), dirs.A().Port(), false, "", "", 0, 0));
    ASSERT_TRUE(session.SetAttributeList({"cn", "ou"}));
    doc.ClearMessages();
    EXPECT_EQ(session.BrowseUnderDN("o=VSK,c=SE"), 5);
    // slapd adds the scope of the request to the URL it sends.
    EXPECT_THAT(doc.m_messages, Contains("Error: The referred server " + dirs.ReferralUrl() +
                                         "??base did not answer; what it holds is missing."));
    EXPECT_TRUE(session.HasFailed());
    session.Unbind();
}

// The user's name goes to B only over TLS, and only when allowed.
TEST(ReferralCredentialsTest, TheUserIsBoundOnBOverTlsWhenAllowed)
{
    CDelegatedDirectory dirs(true);
    ASSERT_TRUE(dirs.IsRunning()) << dirs.ErrorText();
    for (const bool bSend : {false, true}) {
        SCOPED_TRACE(bSend ? "credentials sent" : "anonymous");
        CTestSessionHost host;
        CQuorDoc doc;
        doc.OnNewDocument();
        CLdapSession session(host, doc);
        CLdapSession::SReferralOptions options;
        options.bSendCredentials = bSend;
        session.SetReferralOptions(options);
        // A is reached in the clear; the CA file checks B's certificate.
        CConnectionSecurity security;
        security.m_strCAFile = dirs.B().CAFile();
        ASSERT_TRUE(session.OpenAndBind(dirs.A().Host(), dirs.A().Port(), true, dirs.A().BindDN(),
                                        dirs.A().Password(), 0, 0, security));
        ASSERT_TRUE(session.SetAttributeList({"cn", "ou"}));
        dirs.B().MarkLog();
        doc.ClearMessages();
        EXPECT_EQ(session.BrowseUnderDN("o=VSK,c=SE"), 6) << ::testing::PrintToString(doc.m_messages);
        EXPECT_THAT(doc.m_messages, Contains("Connection secured with TLS."));
        const std::string bind = "BIND dn=\"" + (bSend ? dirs.A().BindDN() : std::string()) + "\" method=128";
        EXPECT_TRUE(Holds(dirs.B().LogSinceMark(), bind)) << dirs.B().LogSinceMark();
        session.Unbind();
    }
}

} // namespace

namespace {

// Servers that refer as no slapd of the tests does, played by scripted
// responders: the session is bound on the first; the second is a referred
// server.
class ReferralResponderTest : public CSessionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_first.IsRunning() && m_second.IsRunning());
        ASSERT_TRUE(Open(m_first.Host(), m_first.Port()));
        m_doc.ClearMessages();
    }

    std::string SecondUrl(const std::string& dn) const
    {
        return "ldap://" + m_second.Host() + ":" + std::to_string(m_second.Port()) + "/" + dn;
    }

    CScriptedResponder m_first;
    CScriptedResponder m_second;
};

// Referrals that lead round in a circle end with one line.
TEST_F(ReferralResponderTest, AReferralBackToWhereItCameFromIsNotFollowed)
{
    const std::string url = SecondUrl("ou=Loop,o=VSK,c=SE");
    m_first.QueueAnswer(CScriptedResponder::Search, CScriptedResponder::Referral({url}));
    // The referred server refers to itself for the same entry.
    m_second.QueueAnswer(CScriptedResponder::Search, CScriptedResponder::Referral({url}));
    EXPECT_FALSE(m_session.ReadEntry("cn=X,ou=Loop,o=VSK,c=SE"));
    EXPECT_THAT(m_doc.m_messages,
                Contains("Error: The referral to " + url + " leads back to where it came from; not followed."));
    EXPECT_TRUE(m_session.HasFailed());
    // One connection to the referred server, one search there.
    EXPECT_EQ(m_second.Connections(), 1);
    EXPECT_EQ(m_second.Requests(CScriptedResponder::Search).size(), 1u);
}

TEST_F(ReferralResponderTest, URLsThatCannotBeFollowedAreSaidSo)
{
    // Not LDAP, and a critical extension that Quor does not know (split
    // so that no trigraph forms).
    const std::string critical = std::string("ldap://127.0.0.1:1/o=X??base?") + "?!x-unknown";
    m_first.QueueAnswer(CScriptedResponder::Search, CScriptedResponder::Referral({"http://example.org/", critical}));
    EXPECT_FALSE(m_session.ReadEntry("cn=X,o=X"));
    EXPECT_THAT(m_doc.m_messages,
                Contains("Cannot follow the referral: http://example.org/ is no LDAP URL that Quor can use."));
    EXPECT_THAT(m_doc.m_messages,
                Contains("Cannot follow the referral: " + critical + " is no LDAP URL that Quor can use."));
    EXPECT_THAT(m_doc.m_messages, Contains(HasSubstr("Error: Referral, the entry is held by http://example.org/")));
}

// A referred server that drops its connection mid-request takes nothing of
// the session's own connection with it.
TEST_F(ReferralResponderTest, AReferredServerThatGoesAwayLeavesTheSessionConnected)
{
    m_first.QueueAnswer(CScriptedResponder::Search,
                        CScriptedResponder::Referral({SecondUrl("ou=Gone,o=VSK,c=SE")}));
    m_second.QueueAnswer(CScriptedResponder::Search, CScriptedResponder::Disconnect());
    EXPECT_EQ(m_session.BrowseUnderDN("ou=Gone,o=VSK,c=SE"), 0);
    EXPECT_THAT(m_doc.m_messages,
                Contains("Error: Server is unavailable, the referred server closed the connection"));
    EXPECT_TRUE(m_session.IsConnected());
    // The next request goes to the first server on the same connection.
    m_first.QueueAnswer(CScriptedResponder::Search, CScriptedResponder::Entries({}));
    EXPECT_EQ(m_session.BrowseUnderDN("o=VSK,c=SE"), 0);
    EXPECT_EQ(m_first.Connections(), 1);
}

} // namespace

namespace {

// B accepts and never answers: the wait for it ends with a line that names
// it, in time, and Cancel ends it at once.
TEST(ReferralPausedTest, AServerThatNeverAnswersEndsInTimeOrAtCancel)
{
    CDelegatedDirectory dirs;
    ASSERT_TRUE(dirs.IsRunning()) << dirs.ErrorText();
    ASSERT_TRUE(dirs.B().Pause());
    for (const bool bCancel : {false, true}) {
        SCOPED_TRACE(bCancel ? "cancelled" : "waited");
        CTestSessionHost host;
        CQuorDoc doc;
        doc.OnNewDocument();
        CLdapSession session(host, doc);
        session.SetConnectTimeout(2);
        ASSERT_TRUE(session.OpenAndBind(dirs.A().Host(), dirs.A().Port(), false, "", "", 0, 2));
        ASSERT_TRUE(session.SetAttributeList({"cn", "ou"}));
        doc.ClearMessages();
        int pollsAtFollow = -1;
        host.m_onPoll = [&](int polls) {
            if (pollsAtFollow < 0 && !doc.m_messages.empty() &&
                doc.m_messages.back().rfind("Binding to the server.", 0) == 0 && doc.m_messages.size() > 3)
                pollsAtFollow = polls;
            if (bCancel && pollsAtFollow >= 0 && polls == pollsAtFollow + 3)
                session.Cancel();
        };
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(session.SearchFor(false, "keldorn,tekra,vsk,se"));
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (bCancel) {
            EXPECT_LT(elapsed, std::chrono::seconds(2));
        } else {
            // The first answer of a referred server is due within the connect time-out.
            EXPECT_LT(elapsed, std::chrono::seconds(3));
            EXPECT_THAT(doc.m_messages, Contains(HasSubstr("Error: Timed out")));
            EXPECT_THAT(doc.m_messages, Contains(HasSubstr("Error: The referred server ldap://" + dirs.B().Host() +
                                                           ":" + std::to_string(dirs.B().Port()) + "/")));
            // The window kept its turns while it waited.
            EXPECT_GT(host.m_nPolls, 10);
        }
        session.Unbind();
    }
    ASSERT_TRUE(dirs.B().Resume());
}

} // namespace
