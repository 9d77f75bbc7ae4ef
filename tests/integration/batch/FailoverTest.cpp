/*
 * Checks that a batch Find gets its answer from the second server when the first one named doesn't
 * serve. One directory is started for the whole suite, and each case puts it in a different failed
 * state through CFailedServer before the settings are written with both servers. The run is timed,
 * so a late answer fails as well as a missing one.
 */
#include "CBatchFixture.h"
#include "support/CFailedServer.h"

#include <gmock/gmock.h>

#include <chrono>

using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

using Clock = std::chrono::steady_clock;

struct SFailoverCase {
    const char* name;
    CFailedServer::Way first;
};

// The batch mode with two servers in the setting, the first of which does
// not serve: the Find is answered by the second, within the connect
// time-out and a second, as in the window.
class BatchFailover : public CBatchFixture, public ::testing::WithParamInterface<SFailoverCase> {
protected:
    // Started once for the four cases, not once for each.
    static void SetUpTestSuite() { s_pFirst = new CSampleDirectory(); }
    static void TearDownTestSuite()
    {
        delete s_pFirst;
        s_pFirst = nullptr;
    }

    static CSampleDirectory* s_pFirst;
};

CSampleDirectory* BatchFailover::s_pFirst = nullptr;

}  // namespace

TEST_P(BatchFailover, TheSecondServerAnswersTheFind)
{
    ASSERT_TRUE(s_pFirst->IsRunning()) << s_pFirst->ErrorText();
    const CSampleDirectory& second = CSampleDirectory::Shared();
    ASSERT_TRUE(second.IsRunning()) << second.ErrorText();
    const CFailedServer first(*s_pFirst, GetParam().first);
    const int firstPort = first.Port();
    ASSERT_NE(firstPort, 0);
    const std::string secondEntry = second.Host() + ":" + std::to_string(second.Port());
    // The order in server= counts: the failed one stands first, then a blank and the second.
    TempDir::Write(SettingsPath(), "[Configuration]\nserver=127.0.0.1:" + std::to_string(firstPort) + " " +
                                       secondEntry + "\nconnectTimeout=2\n");

    // A steady clock, so a change of the system time can't spoil the measurement.
    const Clock::time_point start = Clock::now();
    const CQuorProcess::SResult result = Run({"--find", "keldorn,tekra,vsk,se"});
    const Clock::duration elapsed = Clock::now() - start;
    EXPECT_EQ(result.nStatus, 0) << result.strErr;
    // The 2 seconds of connectTimeout plus one for everything else, starting the program included.
    EXPECT_LT(elapsed, std::chrono::seconds(3));
    EXPECT_THAT(result.strOut, HasSubstr("dn: cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE"));
    // Connected, not Connecting: the line must name the second server as the one reached.
    EXPECT_THAT(Lines(result.strErr), Contains("Connected to the server: " + secondEntry));
}

INSTANTIATE_TEST_SUITE_P(FirstServer, BatchFailover,
                         ::testing::Values(SFailoverCase{"Killed", CFailedServer::killed},
                                           SFailoverCase{"Paused", CFailedServer::paused},
                                           SFailoverCase{"NeverAccepts", CFailedServer::neverAccepts},
                                           SFailoverCase{"DropsConnects", CFailedServer::dropsConnects}),
                         [](const ::testing::TestParamInfo<SFailoverCase>& testInfo) { return testInfo.param.name; });
