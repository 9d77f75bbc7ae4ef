/*
 * Checks what a session does while its server is silent or dies. The server is stopped by a
 * signal, then a command is started, and the host's poll callback cancels it or kills the server
 * at a chosen poll. The callback runs inside the waiting command, so the tests need no second
 * thread and the poll number decides which messages have appeared. TearDown brings the server back
 * for the next test.
 */
#include "CSessionFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

using ::testing::ElementsAre;

namespace {

// Pausing and killing the server: a server of their own.
class WaitTest : public CSessionFixture {
protected:
    static void SetUpTestSuite() { s_pDir = new CSampleDirectory(); }
    static void TearDownTestSuite()
    {
        delete s_pDir;
        s_pDir = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(s_pDir->IsRunning()) << s_pDir->ErrorText(); }

    void TearDown() override
    {
        // Cleared first, since the callback may refer to a local variable of the test body that
        // has just ended.
        m_host.m_onPoll = nullptr;
        // A paused server still counts as running and only has to continue; a killed one is
        // started again.
        if (s_pDir->IsRunning())
            s_pDir->Resume();
        else
            s_pDir->Restart();
    }

    // Opens, then lets the server stop answering; the poll count starts anew.
    void OpenAndPause(bool bAdmin = false)
    {
        // The session has to be open before the pause, or the bind itself would hang.
        ASSERT_TRUE(bAdmin ? OpenAsAdmin(*s_pDir) : Open(*s_pDir));
        m_doc.ClearMessages();
        ASSERT_TRUE(s_pDir->Pause());
        m_host.m_nPolls = 0;
    }

    void CancelAtPoll(int poll)
    {
        // The number is captured by value because this method has returned by the time the
        // callback runs.
        m_host.m_onPoll = [this, poll](int n) {
            if (n == poll)
                m_session.Cancel();
        };
    }

    std::string Connecting() const { return "Connecting to the server: " + s_pDir->Host(); }

    static CSampleDirectory* s_pDir;
};

CSampleDirectory* WaitTest::s_pDir = nullptr;

TEST_F(WaitTest, CancelDuringTheBind)
{
    // Paused before opening: the system still completes the TCP connection, so the wait happens in
    // the bind.
    ASSERT_TRUE(s_pDir->Pause());
    CancelAtPoll(5);
    EXPECT_FALSE(Open(*s_pDir));
    EXPECT_THAT(m_doc.m_messages, ElementsAre(Connecting(), "Binding to the server.", "Aborted."));
    EXPECT_FALSE(m_session.IsConnected());

    ASSERT_TRUE(s_pDir->Resume());
    m_host.m_onPoll = nullptr;
    m_doc.ClearMessages();
    // The cancelled bind closed the session, so this call connects anew and writes both lines
    // again.
    ASSERT_TRUE(Open(*s_pDir));
    EXPECT_THAT(m_doc.m_messages, ElementsAre(Connecting(), "Binding to the server."));
}

TEST_F(WaitTest, CancelDuringASearchShowsTheProgressDots)
{
    OpenAndPause();
    std::vector<std::string> progress;
    // The dots grow by one every 20 polls: one at poll 21, two at 41, three at 61. The final list
    // has a single waiting line, so it is rewritten in place.
    m_host.m_onPoll = [this, &progress](int n) {
        if (n == 21 || n == 41 || n == 61)
            progress.push_back(m_doc.m_messages.back());
        if (n == 65)
            m_session.Cancel();
    };
    EXPECT_FALSE(m_session.SearchFor(false, "keldorn,tekra,vsk,se"));
    EXPECT_THAT(progress, ElementsAre("Waiting for results.", "Waiting for results..", "Waiting for results..."));
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Searching for: keldorn,tekra,vsk,se", "Waiting for results...", "Search aborted."));
    EXPECT_EQ(m_doc.m_nEntries, 0);
    // A cancelled request leaves the connection usable.
    EXPECT_TRUE(m_session.IsConnected());
}

TEST_F(WaitTest, CancelDuringABrowse)
{
    OpenAndPause();
    // Between polls 41 and 61, hence the two dots expected below.
    CancelAtPoll(45);
    EXPECT_EQ(m_session.BrowseUnderDN("ou=Sales,o=Acme,c=GB"), 0);
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Browsing: ou=Sales,o=Acme,c=GB", "Waiting for results..",
                                              "No entries found.", "Browse aborted."));

    // Once the server answers again the kept connection serves the next command.
    ASSERT_TRUE(s_pDir->Resume());
    m_doc.ClearMessages();
    ASSERT_TRUE(Open(*s_pDir));
    EXPECT_EQ(m_session.BrowseUnderDN("ou=Sales,o=Acme,c=GB"), 2);
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Browsing: ou=Sales,o=Acme,c=GB", "Added 2 entries."));
}

TEST_F(WaitTest, CancelDuringADelete)
{
    // Deleting needs the administrator. Poll 5 comes before the first waiting line, so none is
    // expected. The counts of 2 in this suite are taken under ou=Sales and do not depend on this
    // entry.
    OpenAndPause(true);
    CancelAtPoll(5);
    EXPECT_FALSE(m_session.DeleteEntry("cn=Susan Browning,ou=Research,o=Acme,c=GB"));
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Delete: cn=Susan Browning,ou=Research,o=Acme,c=GB", "Delete aborted."));
}

struct SKilledCase {
    const char* name;
    std::function<void(CLdapSession&)> operation;
    const char* firstLine;
};

class KilledServerTest : public WaitTest, public ::testing::WithParamInterface<SKilledCase> {};

TEST_P(KilledServerTest, ReportsClosesAndConnectsAgain)
{
    OpenAndPause(true);
    // Kill returns only after the process is gone, so the session meets a closed connection when
    // it goes on. At poll 3 no waiting line has been written yet.
    m_host.m_onPoll = [](int n) {
        if (n == 3)
            s_pDir->Kill();
    };
    GetParam().operation(m_session);
    EXPECT_THAT(m_doc.m_messages, ElementsAre(GetParam().firstLine, "Error: Can't contact LDAP server"));
    EXPECT_FALSE(m_session.IsConnected());

    m_host.m_onPoll = nullptr;
    ASSERT_TRUE(s_pDir->Restart());
    m_doc.ClearMessages();
    ASSERT_TRUE(OpenAsAdmin(*s_pDir));
    // The connecting line shows that a new connection was made.
    EXPECT_EQ(m_doc.m_messages.front(), Connecting());
    EXPECT_EQ(m_session.BrowseUnderDN("ou=Sales,o=Acme,c=GB"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, KilledServerTest,
    ::testing::Values(
        SKilledCase{"Browse", [](CLdapSession& s) { s.BrowseUnderDN("ou=Research,o=Acme,c=GB"); },
                    "Browsing: ou=Research,o=Acme,c=GB"},
        SKilledCase{"Find", [](CLdapSession& s) { s.SearchFor(false, "jones,sales,acme,gb"); },
                    "Searching for: jones,sales,acme,gb"},
        SKilledCase{"Modify RDN", [](CLdapSession& s) { s.ModifyRDN("cn=Mary Jones,ou=Sales,o=Acme,c=GB", "cn=M J"); },
                    "Modify RDN: cn=Mary Jones,ou=Sales,o=Acme,c=GB"}),
    [](const ::testing::TestParamInfo<SKilledCase>& testInfo) {
        std::string name = testInfo.param.name;
        // Test names may not contain spaces, so "Modify RDN" becomes "ModifyRDN".
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        return name;
    });

} // namespace
