#include "CSessionFixture.h"
#include "support/CFailedServer.h"
#include "support/CSilentListener.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kConnectTimeout = 2;

struct SFailoverCase {
    const char* name;
    CFailedServer::Way first;
    // The first server took the connection, so the bind went out.
    bool bBindSent;
    // The first server gave way at the time-out, not at once.
    bool bTimesOut;
};

// Two servers in the setting, the first of which does not serve: the
// second answers within the connect time-out (and a second to spare), the
// window has its turn all through the wait, and the log names who answered.
class FailoverTest : public CSessionFixture, public ::testing::WithParamInterface<SFailoverCase> {
protected:
    static void SetUpTestSuite() { s_pFirst = new CSampleDirectory(); }
    static void TearDownTestSuite()
    {
        delete s_pFirst;
        s_pFirst = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_pFirst->IsRunning()) << s_pFirst->ErrorText();
        ASSERT_TRUE(Second().IsRunning()) << Second().ErrorText();
        m_session.SetConnectTimeout(kConnectTimeout);
    }

    void TearDown() override { m_host.m_onPoll = nullptr; }

    static CSampleDirectory& Second() { return CSampleDirectory::Shared(); }

    static std::string Entry(int port) { return "127.0.0.1:" + std::to_string(port); }

    static CSampleDirectory* s_pFirst;
};

CSampleDirectory* FailoverTest::s_pFirst = nullptr;

class ServerListTest : public CSessionFixture {};

TEST_P(FailoverTest, TheSecondServerAnswersWithinTheTimeOutWhileTheWindowAnswers)
{
    const SFailoverCase& c = GetParam();
    const CFailedServer first(*s_pFirst, c.first);
    const int firstPort = first.Port();
    ASSERT_NE(firstPort, 0);
    // The longest time the window went without its turn.
    Clock::time_point lastTurn = Clock::now();
    Clock::duration longestGap{};
    m_host.m_onPoll = [&](int) {
        const Clock::time_point now = Clock::now();
        longestGap = std::max(longestGap, now - lastTurn);
        lastTurn = now;
    };

    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(Open(Entry(firstPort) + " " + Entry(Second().Port()), 0)) << ::testing::PrintToString(m_doc.m_messages);
    const Clock::duration elapsed = Clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::seconds(kConnectTimeout + 1));
    EXPECT_LT(longestGap, std::chrono::milliseconds(500));
    if (c.bTimesOut) {
        EXPECT_GE(m_host.m_nPolls, 10);
    }

    // A killed server's port is free again, and another test's listener that
    // drops its connections may take it before the connect comes.
    const bool bPortTaken = c.first == CFailedServer::killed && m_doc.m_messages.size() > 1 &&
                            m_doc.m_messages[1] == "Binding to the server.";
    const std::string failure = c.bTimesOut    ? "Error: Timed out: no answer from " + Entry(firstPort) + " in 2 seconds."
                                : bPortTaken ? "Error: Can't contact LDAP server"
                                             : "Cannot open connection to host '" + Entry(firstPort) + "'";
    std::vector<std::string> lines{"Connecting to the server: " + Entry(firstPort)};
    if (c.bBindSent || bPortTaken)
        lines.push_back("Binding to the server.");
    lines.insert(lines.end(), {failure, "Connecting to the server: " + Entry(Second().Port()),
                               "Binding to the server.", "Connected to the server: " + Entry(Second().Port())});
    EXPECT_EQ(m_doc.m_messages, lines);
    // The servers that gave way do not make the command fail.
    EXPECT_FALSE(m_session.HasFailed());
    EXPECT_TRUE(m_session.IsConnected());
    EXPECT_TRUE(m_session.SearchFor(false, "keldorn,tekra,vsk,se"));
    EXPECT_EQ(m_doc.m_nEntries, 1);
}

INSTANTIATE_TEST_SUITE_P(FirstServer, FailoverTest,
                         ::testing::Values(SFailoverCase{"Killed", CFailedServer::killed, false, false},
                                           SFailoverCase{"Paused", CFailedServer::paused, true, true},
                                           SFailoverCase{"NeverAccepts", CFailedServer::neverAccepts, true, true},
                                           SFailoverCase{"DropsConnects", CFailedServer::dropsConnects, false,
                                                         true}),
                         [](const ::testing::TestParamInfo<SFailoverCase>& testInfo) { return testInfo.param.name; });

// Cancel while a connect hangs ends the command at the next poll; the
// next server is not tried.
TEST_F(ServerListTest, CancelDuringAHangingConnectEndsItAtOnce)
{
    const CSilentListener silent(CSilentListener::dropsConnects);
    ASSERT_TRUE(silent.IsListening());
    const CSampleDirectory& second = CSampleDirectory::Shared();
    m_host.m_onPoll = [this](int n) {
        if (n == 3)
            m_session.Cancel();
    };
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(Open("127.0.0.1:" + std::to_string(silent.Port()) + " " + second.Host() + ":" +
                          std::to_string(second.Port()),
                      0));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Connecting to the server: 127.0.0.1:" + std::to_string(silent.Port()),
                                              "Aborted."));
    EXPECT_FALSE(m_session.IsConnected());
}

// A server that answers no (a wrong password) ends the attempt: the
// next server would be asked the same.
TEST_F(ServerListTest, ARefusedBindDoesNotTryTheNextServer)
{
    const CSampleDirectory& dir = CSampleDirectory::Shared();
    const std::string entry = dir.Host() + ":" + std::to_string(dir.Port());
    EXPECT_FALSE(m_session.OpenAndBind(entry + " " + entry, 0, true, dir.BindDN(), "wrong", 0, 0));
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Connecting to the server: " + entry,
                                              "Binding to the server as: " + dir.BindDN(),
                                              "Error: Invalid credentials"));
    EXPECT_EQ(m_session.GetBindAnswer(), LDAP_INVALID_CREDENTIALS);
}

// Every server gives way: each is named, then the end of the list.
TEST_F(ServerListTest, NoServerOfTheListAnswering)
{
    const CSilentListener silent(CSilentListener::neverAccepts);
    ASSERT_TRUE(silent.IsListening());
    m_session.SetConnectTimeout(1);
    const std::string entry = "127.0.0.1:" + std::to_string(silent.Port());
    EXPECT_FALSE(Open("ldap://" + entry + "/ " + entry, 0));
    const std::string timedOut = "Error: Timed out: no answer from " + entry + " in 1 second.";
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Connecting to the server: ldap://" + entry + "/", "Binding to the server.", timedOut,
                            "Connecting to the server: " + entry, "Binding to the server.", timedOut,
                            "None of the servers answered."));
    EXPECT_TRUE(m_session.HasFailed());
    EXPECT_EQ(m_session.GetBindAnswer(), CLdapSession::kNoAnswer);
}

// A list that is not one is refused before anything is sent.
TEST_F(ServerListTest, AMalformedServerListIsRefusedWithItsReason)
{
    EXPECT_FALSE(Open("127.0.0.1 ldap://127.0.0.1/o=VSK,c=SE", 0));
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Not connecting: server 'ldap://127.0.0.1/o=VSK,c=SE': a URL here names the server "
                            "alone, with nothing after its host and port."));
}

}  // namespace
