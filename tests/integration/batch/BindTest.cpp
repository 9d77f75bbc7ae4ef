/*
 * Checks how the program binds with --bind and --password-file, from the file's bytes to the
 * request on the wire. Three parameterized suites share the helpers of one fixture. The first
 * binds to real sample servers, plain and with STARTTLS, and looks at messages, exit status and
 * server log. The other two use a scripted responder, which shows the exact password received, or
 * that no connection was made when the file's mode is too open.
 */
#include "CBatchFixture.h"
#include "support/CScriptedResponder.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const std::string kAdmin = "cn=Quor Admin,o=VSK,c=SE";

class Bind : public CBatchFixture {
protected:
    // A password file of the given content and mode.
    std::string WritePasswordFile(const std::string& content, mode_t mode) const
    {
        const std::string path = m_dir / "password";
        // The text is written before the mode is set, so that modes without write permission, such
        // as 0400, work too. An explicit chmod also gives the exact mode whatever the umask is.
        TempDir::Write(path, content);
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return path;
    }

    // The server's log since the mark, once it holds text (bounded).
    static std::string LogHolding(const CSampleDirectory& dir, const std::string& text)
    {
        // The log is read once without waiting, then up to 50 times at 100 ms steps, about five
        // seconds in all. When the text never comes, the last log read is returned, so the
        // caller's assertion fails and shows it.
        std::string log = dir.LogSinceMark();
        for (int i = 0; i < 50 && log.find(text) == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            log = dir.LogSinceMark();
        }
        return log;
    }
};

struct SSampleBindCase {
    const char* name;
    bool bTls;
    // Appended to the sample's password in the file.
    std::string suffix;
    // The expected exit status; anything but 0 also means that standard output must be empty.
    int status;
    std::string lastLine;
};

class SampleBind : public Bind, public ::testing::WithParamInterface<SSampleBindCase> {};

struct SSentCase {
    const char* name;
    std::string content;
    // What the server must receive: the content less one final line feed, if it has one.
    std::string sent;
};

class PasswordSent : public Bind, public ::testing::WithParamInterface<SSentCase> {};

class OpenPasswordFile : public Bind, public ::testing::WithParamInterface<mode_t> {};

} // namespace

TEST_P(SampleBind, ABoundFindUsesThePasswordOfTheFile)
{
    const SSampleBindCase& c = GetParam();
    // These servers are shared with other tests, so their logs may already hold binds of the same
    // name.
    CSampleDirectory& dir = c.bTls ? CSampleDirectory::SharedTls() : CSampleDirectory::Shared();
    ASSERT_TRUE(dir.IsRunning()) << dir.ErrorText();
    WriteSettings(dir.Host(), dir.Port(), c.bTls ? "security=starttls\ncaFile=" + dir.CAFile() + "\n" : "");
    const std::string path = WritePasswordFile(dir.Password() + c.suffix, 0600);
    // Must come before the run: LogHolding reads only from this mark on, and an earlier test's
    // bind would otherwise satisfy the check below.
    dir.MarkLog();

    const CQuorProcess::SResult result =
        Run({"--find", "keldorn,tekra,vsk,se", "--bind", dir.BindDN(), "--password-file", path});
    EXPECT_EQ(result.nStatus, c.status) << result.strErr;
    const std::vector<std::string> lines = Lines(result.strErr);
    EXPECT_THAT(lines, Contains("Binding to the server as: " + dir.BindDN()));
    if (c.bTls) {
        EXPECT_THAT(lines, Contains("Connection secured with TLS."));
    }
    // Stops the test here when nothing was printed, since back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.lastLine);
    EXPECT_EQ(result.strOut.empty(), c.status != 0);
    // The server saw the bind of that name.
    EXPECT_THAT(LogHolding(dir, " BIND dn=\"" + dir.BindDN() + "\""), HasSubstr(" BIND dn=\"" + dir.BindDN() + "\""));
    // Nothing secret is printed.
    EXPECT_THAT(result.strErr + result.strOut, Not(HasSubstr(dir.Password())));
}

// Both failing cases send a password that differs from the right one: with two line feeds one is
// removed and one stays, with "-not" the suffix stays.
INSTANTIATE_TEST_SUITE_P(Cases, SampleBind,
                         ::testing::Values(SSampleBindCase{"password_and_line_feed", false, "\n", 0, "Added."},
                                           SSampleBindCase{"over_starttls", true, "\n", 0, "Added."},
                                           // The second line feed is part of the password.
                                           SSampleBindCase{"two_line_feeds", false, "\n\n", 1,
                                                           "Error: Invalid credentials"},
                                           SSampleBindCase{"wrong_password", false, "-not\n", 1,
                                                           "Error: Invalid credentials"}),
                         [](const ::testing::TestParamInfo<SSampleBindCase>& testInfo) { return testInfo.param.name; });

TEST_P(PasswordSent, TheBindSendsTheFilesTextAndTheName)
{
    CScriptedResponder server;
    ASSERT_TRUE(server.IsRunning());
    WriteSettings(server.Host(), server.Port());
    // Mode 0400 shows that a file its owner can only read is accepted as well.
    const std::string path = WritePasswordFile(GetParam().content, 0400);

    const CQuorProcess::SResult result =
        Run({"--browse", "tekra,vsk,se", "--bind", kAdmin, "--password-file", path});
    // The responder holds no entries.
    EXPECT_EQ(result.nStatus, 1) << result.strErr;
    // The browse fails, but the bind came first and its request is kept, so it can be examined
    // after the program has ended.
    const std::vector<CScriptedResponder::SRequest> requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].kind, CScriptedResponder::Bind);
    EXPECT_EQ(requests[0].nVersion, 3);
    EXPECT_EQ(requests[0].strDN, kAdmin);
    EXPECT_EQ(requests[0].strPassword, GetParam().sent);
    EXPECT_THAT(result.strErr + result.strOut, Not(HasSubstr(GetParam().sent)));
}

// Only a final line feed is dropped: "Tekra-31\r\n" goes out as "Tekra-31\r", and the bytes beyond
// ASCII go out unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, PasswordSent,
                         ::testing::Values(SSentCase{"line_feed_removed", "Tekra-31 \xC3\xA5\n", "Tekra-31 \xC3\xA5"},
                                           SSentCase{"no_line_feed", "Tekra-31", "Tekra-31"},
                                           SSentCase{"carriage_return_kept", "Tekra-31\r\n", "Tekra-31\r"}),
                         [](const ::testing::TestParamInfo<SSentCase>& testInfo) { return testInfo.param.name; });

TEST_P(OpenPasswordFile, IsRefusedBeforeAnythingIsSent)
{
    CScriptedResponder server;
    ASSERT_TRUE(server.IsRunning());
    WriteSettings(server.Host(), server.Port());
    const std::string path = WritePasswordFile("Tekra-31\n", GetParam());

    const CQuorProcess::SResult result = Run({"--find", "keldorn,tekra,vsk,se", "--bind", kAdmin, "--password-file", path});
    // Status 2 sets this refusal apart from the 1 that a failed bind or browse gives.
    EXPECT_EQ(result.nStatus, 2);
    // The whole of standard error is compared, so no progress message may come before the refusal.
    EXPECT_EQ(result.strErr, "quor: the password file " + path +
                                 " may be read by others than its owner; make it private (chmod 600)\n");
    EXPECT_EQ(result.strOut, "");
    // Not even a connection is opened, so the mode is checked before the server is contacted.
    EXPECT_EQ(server.Connections(), 0);
}

// Each mode lets the group, the others or both read the file; 0440 is refused although nobody may
// write to it.
INSTANTIATE_TEST_SUITE_P(Modes, OpenPasswordFile, ::testing::Values(0640, 0604, 0644, 0440),
                         [](const ::testing::TestParamInfo<mode_t>& testInfo) {
                             // Takes the mode apart in groups of three bits, one per octal digit:
                             // 0640 gives 6, 4 and 0, hence "mode_0640". Passing the whole number
                             // to to_string would give the decimal 416.
                             return "mode_0" + std::to_string((testInfo.param >> 6) & 7) +
                                    std::to_string((testInfo.param >> 3) & 7) + std::to_string(testInfo.param & 7);
                         });
