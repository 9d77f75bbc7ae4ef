/*
 * Runs the program on a directory that is split over two servers, A and B, and checks the exit
 * status, the number of records and one line of standard error. The settings name only A, so the
 * program can learn of B only through a referral. Each case first puts B into its state, then
 * marks B's log and starts the program, so that a connection to B during the run can be told from
 * earlier ones.
 */
#include "CBatchFixture.h"
#include "support/CDelegatedDirectory.h"

#include <gmock/gmock.h>

#include <algorithm>

using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

// The run without a window on a directory delegated over two servers.
struct SReferralCase {
    const char* name;
    std::string extraSettings;
    std::vector<std::string> args;
    // What is done to the second server before the run: nothing, killed or paused.
    enum { up, stopped, paused } b;
    int status;
    // The records written, and a part of a line of standard error.
    int records;
    std::string errPart;
};

class ReferralRun : public CBatchFixture, public ::testing::WithParamInterface<SReferralCase> {};

// The line end in the pattern is always there for the first record too, since the version line
// precedes it. Output with "version: 1" and two plain dn lines gives 2, empty output 0; a base64
// name ("dn:: ") isn't counted.
int Records(const std::string& ldif)
{
    int count = 0;
    for (std::size_t at = ldif.find("\ndn: "); at != std::string::npos; at = ldif.find("\ndn: ", at + 1))
        ++count;
    return count;
}

} // namespace

TEST_P(ReferralRun, FollowsOrNamesTheReferredServer)
{
    const SReferralCase& c = GetParam();
    CDelegatedDirectory dirs;
    ASSERT_TRUE(dirs.IsRunning()) << dirs.ErrorText();
    if (c.b == SReferralCase::stopped) {
        ASSERT_TRUE(dirs.B().Kill());
    } else if (c.b == SReferralCase::paused) {
        ASSERT_TRUE(dirs.B().Pause());
    }
    WriteSettings(dirs.A().Host(), dirs.A().Port(), c.extraSettings);
    // Marked after B was started and put into its state, so that the log read below covers the run
    // alone.
    dirs.B().MarkLog();
    const CQuorProcess::SResult result = Run(c.args);
    EXPECT_EQ(result.nStatus, c.status) << result.strErr;
    EXPECT_EQ(Records(result.strOut), c.records) << result.strOut;
    EXPECT_THAT(Lines(result.strErr), Contains(HasSubstr(c.errPart))) << result.strErr;
    // Nothing reaches B unless the referral is followed.
    if (c.extraSettings.find("followReferrals=0") != std::string::npos ||
        c.extraSettings.find("manageDsaIT=1") != std::string::npos) {
        // slapd logs ACCEPT for each incoming connection, so this also rules out a connection that
        // was opened without a search.
        EXPECT_EQ(dirs.B().LogSinceMark().find("ACCEPT"), std::string::npos);
    }
}

// The counts of the browse cases belong together: 6 records when the reference is followed, 5 when
// it is only reported, and 6 again with manageDsaIT=1, where the referral object itself is
// returned as an entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReferralRun,
    ::testing::Values(
        SReferralCase{"browse_follows_the_reference", "", {"--browse", "vsk,se"}, SReferralCase::up, 0, 6,
                      "Following the referral to: ldap://"},
        SReferralCase{"find_below_the_referral", "", {"--find", "keldorn,tekra,vsk,se"}, SReferralCase::up, 0, 1,
                      "Added."},
        SReferralCase{"browse_without_following", "followReferrals=0\n", {"--browse", "vsk,se"}, SReferralCase::up,
                      0, 5,
                      "Continuation reference: ldap://"},
        SReferralCase{"find_without_following", "followReferrals=0\n", {"--find", "keldorn,tekra,vsk,se"},
                      SReferralCase::up, 1, 0, "Error: Referral, the entry is held by ldap://"},
        // The referral object is an entry of A.
        SReferralCase{"browse_with_manage_dsa_it", "manageDsaIT=1\n", {"--browse", "vsk,se"}, SReferralCase::up, 0,
                      6, "Added 6 entries."},
        // A run with an error line writes no records.
        SReferralCase{"browse_with_the_referred_server_down", "", {"--browse", "vsk,se"}, SReferralCase::stopped, 1,
                      0, "did not answer; what it holds is missing."},
        // A server that accepts and never answers: the run still ends.
        SReferralCase{"find_with_the_referred_server_paused", "connectTimeout=2\n", {"--find", "keldorn,tekra,vsk,se"},
                      SReferralCase::paused, 1, 0, "did not answer; what it holds is missing."}),
    [](const ::testing::TestParamInfo<SReferralCase>& testInfo) { return testInfo.param.name; });
