/*
 * Runs a session against a shared sample directory and against loopback ports where no server
 * answers, and checks how it opens, refuses, keeps and times out a connection. Each test drives
 * the fixture's session and then compares the document's message log, the connected state or the
 * stored bind answer with what that attempt should leave. The log is matched as a whole in most
 * checks, so a test that opens twice clears it in between. Port numbers come from a short-lived
 * socket, so no fixed port has to be free on the machine.
 */
#include "CSessionFixture.h"
#include "support/CSilentListener.h"

#include <gmock/gmock.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

using ::testing::ElementsAre;

namespace {

// Binds fd to a free loopback port; the address it got, port 0 on failure.
sockaddr_in BindLoopback(int fd)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still 0 here, which lets the system pick a free one; getsockname then reads back
    // the number it chose. An fd of -1 from a failed socket call fails in bind too, so callers
    // need only test the port.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        address.sin_port = 0;
    // The port stays in network byte order, so callers pass it through ntohs before use; 0 reads
    // the same in either order.
    return address;
}

class BindTest : public CSessionFixture {
protected:
    void SetUp() override { ASSERT_TRUE(Dir().IsRunning()) << Dir().ErrorText(); }

    static CSampleDirectory& Dir() { return CSampleDirectory::Shared(); }

    std::string Connecting() const { return "Connecting to the server: " + Dir().Host(); }
};

TEST_F(BindTest, AnonymousAndNamedBinds)
{
    ASSERT_TRUE(Open(Dir()));
    EXPECT_TRUE(m_session.IsConnected());
    EXPECT_THAT(m_doc.m_messages, ElementsAre(Connecting(), "Binding to the server."));
    // Without this the second open would keep the anonymous connection and log neither a connect
    // nor a bind as the administrator.
    m_session.Unbind();
    EXPECT_FALSE(m_session.IsConnected());

    m_doc.ClearMessages();
    ASSERT_TRUE(OpenAsAdmin(Dir()));
    EXPECT_THAT(m_doc.m_messages, ElementsAre(Connecting(), "Binding to the server as: " + Dir().BindDN()));
}

TEST_F(BindTest, WrongPasswordIsReportedAndLeavesTheSessionClosed)
{
    EXPECT_FALSE(m_session.OpenAndBind(Dir().Host(), Dir().Port(), true, Dir().BindDN(), "wrong", 0, 0));
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre(Connecting(), "Binding to the server as: " + Dir().BindDN(), "Error: Invalid credentials"));
    EXPECT_FALSE(m_session.IsConnected());

    // The next command connects again.
    m_doc.ClearMessages();
    ASSERT_TRUE(OpenAsAdmin(Dir()));
    EXPECT_EQ(m_doc.m_messages.front(), Connecting());
}

// The answer outlives the handle that a refusal closes, and belongs to the
// last connection attempt only: one that reached no server has none.
TEST_F(BindTest, BindAnswerIsTheLastAttemptsOnly)
{
    // Before any attempt the answer is already kNoAnswer, so the later return to that value is
    // tested only after a refusal has set another one.
    EXPECT_EQ(m_session.GetBindAnswer(), CLdapSession::kNoAnswer);
    EXPECT_FALSE(m_session.OpenAndBind(Dir().Host(), Dir().Port(), true, Dir().BindDN(), "wrong", 0, 0));
    EXPECT_EQ(m_session.GetBindAnswer(), LDAP_INVALID_CREDENTIALS);

    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = BindLoopback(fd);
    // The socket was bound but never listened, and closing it gives the port up, so a connect
    // there finds no server.
    close(fd);
    ASSERT_NE(address.sin_port, 0);
    EXPECT_FALSE(m_session.OpenAndBind("127.0.0.1", ntohs(address.sin_port), true, Dir().BindDN(), "wrong", 0, 0));
    EXPECT_EQ(m_session.GetBindAnswer(), CLdapSession::kNoAnswer);

    ASSERT_TRUE(OpenAsAdmin(Dir()));
    EXPECT_EQ(m_session.GetBindAnswer(), LDAP_SUCCESS);
    // A kept connection is bound already.
    ASSERT_TRUE(m_session.OpenAndBind(Dir().Host(), Dir().Port(), true, Dir().BindDN(), "wrong", 0, 0));
    EXPECT_EQ(m_session.GetBindAnswer(), LDAP_SUCCESS);
}

TEST_F(BindTest, KeptConnectionIsNotOpenedAgain)
{
    ASSERT_TRUE(Open(Dir()));
    // This first search puts the entry in the document, which is why the second one ends with
    // "Replaced."
    ASSERT_TRUE(m_session.SearchFor(false, "cn=Mary Jones,ou=Sales,o=Acme,c=GB"));
    m_doc.ClearMessages();
    ASSERT_TRUE(Open(Dir()));
    ASSERT_TRUE(m_session.SearchFor(false, "cn=Mary Jones,ou=Sales,o=Acme,c=GB"));
    // The list has no connect or bind line, which shows that the second Open reused the
    // connection.
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Searching for: cn=Mary Jones,ou=Sales,o=Acme,c=GB",
                                              "Found: cn=Mary Jones,ou=Sales,o=Acme,c=GB", "Retrieving attributes.",
                                              "Replaced."));
}

TEST_F(BindTest, HostWithoutServer)
{
    // A port that nobody listens on.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = BindLoopback(fd);
    close(fd);
    ASSERT_NE(address.sin_port, 0);

    EXPECT_FALSE(m_session.OpenAndBind("127.0.0.1", ntohs(address.sin_port), false, "", "", 0, 0));
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Connecting to the server: 127.0.0.1", "Cannot open connection to host '127.0.0.1'"));
    EXPECT_FALSE(m_session.IsConnected());
}

TEST_F(BindTest, HostThatNeverAcceptsEndsWithinTheConnectTimeOut)
{
    // Further connects to a full listen queue get no answer at all.
    const CSilentListener listener(CSilentListener::dropsConnects);
    ASSERT_TRUE(listener.IsListening());
    m_session.SetConnectTimeout(2);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_session.OpenAndBind("127.0.0.1", listener.Port(), false, "", "", 0, 0));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The time-out is 2 seconds, so the limit of 3 leaves one second for a slow machine.
    EXPECT_LT(elapsed, std::chrono::seconds(3));
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Connecting to the server: 127.0.0.1",
                            "Error: Timed out: no answer from 127.0.0.1:" + std::to_string(listener.Port()) +
                                " in 2 seconds."));
}

} // namespace
