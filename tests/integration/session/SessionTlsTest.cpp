/*
 * Opens sessions over LDAPS and StartTLS and judges each by the lines in the document, the
 * connection state and what the server saw, read from its log or the scripted responder's record
 * of requests. Two TLS directories with separate CAs supply the certificate mismatches, a plain
 * one refuses StartTLS, and a scripted responder and a paused server supply silence. A log has to
 * be marked before the open, because the checks read only what came after the mark. The
 * directories outlive a single test, so whatever a test does to one must be undone before it ends.
 */
#include "support/CScriptedResponder.h"
#include "CSessionFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

using Mode = CConnectionSecurity::Mode;

// The word is stored unchecked, so a test can pass spellings that no Mode value yields, such as
// "tls" or "LDAPS".
CConnectionSecurity Security(const std::string& word, const std::string& caFile)
{
    CConnectionSecurity security;
    security.m_strSecurity = word;
    security.m_strCAFile = caFile;
    return security;
}

CConnectionSecurity Security(Mode mode, const std::string& caFile)
{
    return Security(CConnectionSecurity::Word(mode), caFile);
}

// A second server with TLS whose certificate names localhost only, under a
// CA of its own: reached by its address it fails the host check, and its CA
// is one that the shared server's certificate does not chain to.
CSampleDirectory& LocalhostOnly()
{
    // Constructed on the first call and then shared by every later caller, with its CA file and
    // ports unchanged between them.
    static CSampleDirectory dir(std::string(), "localhost");
    return dir;
}

// The server took a request only after TLS was in place on its connection.
bool TlsBefore(const std::string& log, const std::string& request)
{
    // Compares the first occurrence of each text, and a log that lacks either gives false. The log
    // must therefore begin at a mark set for this connection: an older "TLS established" line
    // would otherwise vouch for a later request in the clear.
    const auto tls = log.find("TLS established");
    const auto at = log.find(request);
    return tls != std::string::npos && at != std::string::npos && tls < at;
}

// Several tests check that this text is absent, which would also hold if the log worded binds
// differently. The successful opens guard against that, since they require the text to be present.
const char* const kBindRequest = " BIND dn=";

class TlsTest : public CSessionFixture {
protected:
    static CSampleDirectory& Tls() { return CSampleDirectory::SharedTls(); }

    // Opens with a named bind, so that a refusal shows that no password left.
    bool OpenNamed(const CSampleDirectory& dir, const std::string& host, int port, const CConnectionSecurity& security)
    {
        return Open(host, port, true, dir.BindDN(), dir.Password(), 0, security);
    }

    // The lines expected before the outcome of TLS is known: one for LDAPS, two for StartTLS.
    // Callers append to them or use their count as the index of the first line after them.
    std::vector<std::string> Opening(const std::string& host, Mode mode) const
    {
        std::vector<std::string> lines{"Connecting to the server: " + host};
        if (mode == CConnectionSecurity::startTls)
            lines.push_back("Starting TLS.");
        return lines;
    }
};

TEST_F(TlsTest, FindOverLdapsAndStartTlsWithTheServersCA)
{
    ASSERT_TRUE(Tls().IsRunning()) << Tls().ErrorText();
    for (const Mode mode : {CConnectionSecurity::ldaps, CConnectionSecurity::startTls}) {
        SCOPED_TRACE(CConnectionSecurity::Word(mode));
        // The first pass leaves its session bound, and the second needs a connection of its own.
        m_session.Unbind();
        m_doc.ClearMessages();
        Tls().MarkLog();
        // LDAPS speaks TLS from the first byte on its own port, while StartTLS begins in the clear
        // on the ordinary port and is upgraded there.
        const int port = mode == CConnectionSecurity::ldaps ? Tls().LdapsPort() : Tls().Port();
        ASSERT_TRUE(OpenNamed(Tls(), Tls().Host(), port, Security(mode, Tls().CAFile())));
        std::vector<std::string> lines = Opening(Tls().Host(), mode);
        lines.push_back("Connection secured with TLS.");
        lines.push_back("Binding to the server as: " + Tls().BindDN());
        EXPECT_THAT(m_doc.m_messages, ElementsAreArray(lines));

        ASSERT_TRUE(m_session.SearchFor(false, "keldorn,tekra,vsk,se"));
        EXPECT_THAT(EntryDNs(), ElementsAre("cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE"));
        const std::string log = Tls().LogSinceMark();
        EXPECT_TRUE(TlsBefore(log, kBindRequest)) << log;
        EXPECT_TRUE(TlsBefore(log, " SRCH base=")) << log;
    }
}

TEST_F(TlsTest, FailedCertificateCheckEndsTheConnectionBeforeTheBind)
{
    // Checked before the table below is built, because its rows read the ports and CA files of
    // both servers.
    for (const CSampleDirectory* dir : {&Tls(), &LocalhostOnly()})
        ASSERT_TRUE(dir->IsRunning()) << dir->ErrorText();
    struct Case {
        const char* what;
        CSampleDirectory& dir;
        int port;
        Mode mode;
        std::string caFile;
    };
    const Case cases[] = {
        {"another CA, LDAPS", Tls(), Tls().LdapsPort(), CConnectionSecurity::ldaps, LocalhostOnly().CAFile()},
        {"another CA, StartTLS", Tls(), Tls().Port(), CConnectionSecurity::startTls, LocalhostOnly().CAFile()},
        {"the system's certificates", Tls(), Tls().LdapsPort(), CConnectionSecurity::ldaps, std::string()},
        {"another host name, LDAPS", LocalhostOnly(), LocalhostOnly().LdapsPort(), CConnectionSecurity::ldaps,
         LocalhostOnly().CAFile()},
        {"another host name, StartTLS", LocalhostOnly(), LocalhostOnly().Port(), CConnectionSecurity::startTls,
         LocalhostOnly().CAFile()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_doc.ClearMessages();
        c.dir.MarkLog();
        EXPECT_FALSE(OpenNamed(c.dir, "127.0.0.1", c.port, Security(c.mode, c.caFile)));
        EXPECT_FALSE(m_session.IsConnected());
        std::vector<std::string> lines = Opening("127.0.0.1", c.mode);
        // An assertion, because the comparisons below index the messages without a bounds check.
        // LDAPS gives 1 + 3 = 4 lines, StartTLS 2 + 3 = 5.
        ASSERT_EQ(m_doc.m_messages.size(), lines.size() + 3) << ::testing::PrintToString(m_doc.m_messages);
        EXPECT_TRUE(std::equal(lines.begin(), lines.end(), m_doc.m_messages.begin()));
        // Only the error's own text and the comma are compared; the detail after them comes from
        // the TLS library and can vary.
        EXPECT_THAT(m_doc.m_messages[lines.size()],
                    StartsWith(std::string("Error: ") + ldap_err2string(LDAP_CONNECT_ERROR) + ", "));
        EXPECT_EQ(m_doc.m_messages[lines.size() + 1], "TLS with '127.0.0.1' failed: its certificate is not trusted,");
        EXPECT_EQ(m_doc.m_messages.back(), "or it names another host, or the port has no TLS.");
        EXPECT_THAT(c.dir.LogSinceMark(), Not(HasSubstr(kBindRequest)));
    }
}

TEST_F(TlsTest, StartTlsRefusedByTheServerEndsWithItsError)
{
    CSampleDirectory& plain = CSampleDirectory::Shared();
    ASSERT_TRUE(plain.IsRunning()) << plain.ErrorText();
    plain.MarkLog();
    // No CA file is needed, since the server turns the request down before any certificate is
    // exchanged. The session must end there and not go on to bind in the clear.
    EXPECT_FALSE(OpenNamed(plain, plain.Host(), plain.Port(), Security(CConnectionSecurity::startTls, "")));
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Connecting to the server: " + plain.Host(), "Starting TLS.",
                                              "Error: Protocol error, unsupported extended operation"));
    EXPECT_FALSE(m_session.IsConnected());
    EXPECT_THAT(plain.LogSinceMark(), Not(HasSubstr(kBindRequest)));
}

TEST_F(TlsTest, SettingsThatCannotBeHonouredRefuseToConnect)
{
    ASSERT_TRUE(Tls().IsRunning()) << Tls().ErrorText();
    struct Case {
        const char* what;
        CConnectionSecurity security;
        const char* line;
    };
    const Case cases[] = {
        {"unknown word", Security("tls", Tls().CAFile()),
         "Not connecting: unknown security setting 'tls' (none, starttls or ldaps)."},
        {"missing CA file", Security(CConnectionSecurity::ldaps, "/nonexistent/ca.crt"),
         "Cannot use the CA certificate file '/nonexistent/ca.crt'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_doc.ClearMessages();
        Tls().MarkLog();
        // Server, port and name are good in every row, so the refusal can only come from the
        // security settings.
        EXPECT_FALSE(OpenNamed(Tls(), Tls().Host(), Tls().LdapsPort(), c.security));
        EXPECT_EQ(m_doc.m_messages.back(), c.line);
        // Not even a connection was opened.
        EXPECT_THAT(Tls().LogSinceMark(), Not(HasSubstr("ACCEPT")));
    }
    // The word is matched ignoring case.
    m_doc.ClearMessages();
    // Also the counterpart to the rows above: with the same server, port and CA file, an accepted
    // word connects.
    EXPECT_TRUE(OpenNamed(Tls(), Tls().Host(), Tls().LdapsPort(), Security("LDAPS", Tls().CAFile())));
}

TEST_F(TlsTest, CancelWhileTheServerHasNotAnsweredStartTls)
{
    CScriptedResponder responder;
    ASSERT_TRUE(responder.IsRunning());
    responder.QueueAnswer(CScriptedResponder::Extended, CScriptedResponder::NeverAnswer());
    // The cancel comes from inside the session's own polling, at poll 5, while the reply to
    // StartTLS is still outstanding.
    m_host.m_onPoll = [this](int poll) {
        if (poll == 5)
            m_session.Cancel();
    };
    EXPECT_FALSE(Open(responder.Host(), responder.Port(), true, "cn=Quor Admin,o=VSK,c=SE", "pw", 0,
                      Security(CConnectionSecurity::startTls, "")));
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Connecting to the server: " + responder.Host(), "Starting TLS.", "Aborted."));
    EXPECT_FALSE(m_session.IsConnected());
    // A bind here would mean that the session carried on without TLS after the cancel and sent the
    // password in the clear.
    for (const auto& request : responder.Requests())
        EXPECT_NE(request.kind, CScriptedResponder::Bind);
}

TEST_F(TlsTest, HandshakeWithAServerThatStallsIsATimeOutNotACertificateProblem)
{
    CSampleDirectory& dir = LocalhostOnly();
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    ASSERT_TRUE(dir.Pause());
    m_session.SetConnectTimeout(2);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(OpenNamed(dir, dir.Host(), dir.LdapsPort(), Security(CConnectionSecurity::ldaps, dir.CAFile())));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Resumed before the results are checked, so that a failed expectation cannot leave the shared
    // server paused for other tests.
    ASSERT_TRUE(dir.Resume());
    // The limit of 2 seconds has to cover the whole open: two waits of that length in a row would
    // take 4 and fail here.
    EXPECT_LT(elapsed, std::chrono::seconds(3));
    // The exact list also rules out the certificate lines that a failed check adds, which would
    // mislead when the server is merely silent.
    EXPECT_THAT(m_doc.m_messages,
                ElementsAre("Connecting to the server: " + dir.Host(),
                            "Error: Timed out: no answer from " + dir.Host() + ":" +
                                std::to_string(dir.LdapsPort()) + " in 2 seconds."));
    EXPECT_FALSE(m_session.IsConnected());
}

}  // namespace
