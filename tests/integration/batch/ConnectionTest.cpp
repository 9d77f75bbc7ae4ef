/*
 * Runs the batch program with a settings file that names two connections and checks which server
 * it asks. The fixture writes the file and keeps its text and both host:port strings, and the
 * tests look for those strings on standard error. Each test ends by comparing the file with the
 * text written, so a run that rewrites its settings fails.
 */
#include "CBatchFixture.h"

#include <gmock/gmock.h>

#include <memory>

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The settings hold two connections: the current one names a server that
// has gone, "Sample" the shared sample directory.
class BatchConnection : public CBatchFixture {
protected:
    void SetUp() override
    {
        const CSampleDirectory& sample = CSampleDirectory::Shared();
        ASSERT_TRUE(sample.IsRunning()) << sample.ErrorText();
        m_pGone = std::make_unique<CSampleDirectory>();
        ASSERT_TRUE(m_pGone->IsRunning()) << m_pGone->ErrorText();
        // Started first and then killed, so that its host and port belong to a server that no
        // longer answers.
        ASSERT_TRUE(m_pGone->Kill());
        m_strGone = m_pGone->Host() + ":" + std::to_string(m_pGone->Port());
        m_strSample = sample.Host() + ":" + std::to_string(sample.Port());
        // The Configuration section repeats the server of the current connection, and
        // connectTimeout bounds the wait for the dead one.
        m_strSettings = "[Configuration]\nserver=" + m_strGone + "\nconnectTimeout=2\n"
                        "[Connections]\ncurrent=Gone\nconnection1=Gone\nconnection2=Sample\n"
                        "[Connection Gone]\nserver=" + m_strGone + "\n"
                        "[Connection Sample]\nserver=" + m_strSample + "\n";
        TempDir::Write(SettingsPath(), m_strSettings);
    }

    std::unique_ptr<CSampleDirectory> m_pGone;
    std::string m_strGone;
    std::string m_strSample;
    std::string m_strSettings;
};

}  // namespace

TEST_F(BatchConnection, TheNamedConnectionsServerIsTheOneAsked)
{
    // The settings spell it Sample, so this also checks that case does not count in a name.
    const CQuorProcess::SResult sample = Run({"--connection", "sample", "--find", "keldorn,tekra,vsk,se"});
    EXPECT_EQ(sample.nStatus, 0) << sample.strErr;
    EXPECT_THAT(Lines(sample.strErr), Contains("Connecting to the server: " + m_strSample));
    EXPECT_THAT(sample.strOut, HasSubstr("dn: cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE"));

    // The current connection, by its name or without one.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--connection", "Gone", "--browse"},
                                                 std::vector<std::string>{"--browse"}}) {
        // Status 1 is a directory error. The line about connecting is written although the attempt
        // fails, so it tells which server was picked.
        const CQuorProcess::SResult gone = Run(args);
        EXPECT_EQ(gone.nStatus, 1) << gone.strErr;
        EXPECT_THAT(Lines(gone.strErr), Contains("Connecting to the server: " + m_strGone)) << gone.strErr;
        EXPECT_THAT(gone.strErr, Not(HasSubstr(m_strSample)));
    }
    // A run without a window writes nothing to the settings.
    EXPECT_EQ(TempDir::Read(SettingsPath()), m_strSettings);
}

TEST_F(BatchConnection, AnUnknownNameIsAUsageErrorThatListsTheConnections)
{
    const CQuorProcess::SResult result = Run({"--connection", "Lab", "--find", "keldorn,tekra,vsk,se"});
    EXPECT_EQ(result.nStatus, 2);
    // The names come in the order of connection1 and connection2.
    EXPECT_THAT(Lines(result.strErr),
                Contains("quor: there is no connection named \"Lab\"; the connections are: Gone, Sample"));
    EXPECT_THAT(result.strErr, Not(HasSubstr("Connecting to the server")));
    EXPECT_EQ(result.strOut, "");

    // A connection with nothing to run is refused, and a name of one blank counts as no name.
    const struct {
        std::vector<std::string> args;
        const char* line;
    } usage[] = {
        {{"--connection", "Sample"}, "quor: --connection goes with --find, --browse, --search, --url or --import."},
        {{"--connection", " ", "--browse"}, "quor: --connection needs the name of a connection."},
    };
    for (const auto& c : usage) {
        const CQuorProcess::SResult refused = Run(c.args);
        EXPECT_EQ(refused.nStatus, 2);
        EXPECT_THAT(Lines(refused.strErr), Contains(c.line)) << refused.strErr;
    }
    EXPECT_EQ(TempDir::Read(SettingsPath()), m_strSettings);
}

TEST_F(BatchConnection, ASettingsFileWithoutConnectionsHasOneNamedAfterItsServer)
{
    const CSampleDirectory& sample = CSampleDirectory::Shared();
    const std::string settings = "[Configuration]\nserver=" + m_strSample + "\n";
    TempDir::Write(SettingsPath(), settings);
    // The name given is the host alone, without the port that server= holds.
    const CQuorProcess::SResult result = Run({"--connection", sample.Host(), "--find", "keldorn,tekra,vsk,se"});
    EXPECT_EQ(result.nStatus, 0) << result.strErr;
    EXPECT_THAT(result.strOut, HasSubstr("dn: cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE"));
    // No upgrade is written by such a run.
    EXPECT_EQ(TempDir::Read(SettingsPath()), settings);
}
