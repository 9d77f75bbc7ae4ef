#include "CBatchFixture.h"
#include "support/CScriptedResponder.h"

#include <gmock/gmock.h>

#include <chrono>
#include <regex>
#include <thread>

using ::testing::Contains;

namespace {

struct SCancelCase {
    const char* name;
    int signal;
    // SIGINT ignored at the start, as a shell leaves it to a background job:
    // then it changes nothing, and SIGTERM cancels.
    bool bIgnoreInterrupt;
    // Long enough for the running "Waiting for results." line to grow dots.
    bool bWaitForDots;
};

class Cancel : public CBatchFixture, public ::testing::WithParamInterface<SCancelCase> {};

} // namespace

TEST_P(Cancel, ASignalCancelsTheWaitAndTheRunEndsAsADirectoryError)
{
    const SCancelCase& c = GetParam();
    CScriptedResponder server;
    ASSERT_TRUE(server.IsRunning());
    server.QueueAnswer(CScriptedResponder::Search, CScriptedResponder::NeverAnswer());
    WriteSettings(server.Host(), server.Port());

    CQuorProcess quor;
    ASSERT_TRUE(quor.Start(Arguments({"--find", "keldorn,tekra,vsk,se"}), m_dir.Path(),
                           c.bIgnoreInterrupt ? std::vector<int>{SIGINT} : std::vector<int>()));
    // The bind, then the search that gets no answer.
    // The bind, the root DSE, the search that never ends.
    ASSERT_TRUE(server.WaitForRequests(3, 30000));
    EXPECT_TRUE(quor.HoldsBack(SIGTERM));
    EXPECT_EQ(quor.HoldsBack(SIGINT), !c.bIgnoreInterrupt);
    if (c.bWaitForDots)
        std::this_thread::sleep_for(std::chrono::seconds(5));
    if (c.bIgnoreInterrupt) {
        ASSERT_EQ(::kill(quor.Pid(), SIGINT), 0);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_FALSE(quor.HasEnded());
    }
    ASSERT_EQ(::kill(quor.Pid(), c.signal), 0);
    const CQuorProcess::SResult result = quor.Wait(std::chrono::seconds(30));

    EXPECT_EQ(result.nStatus, 1) << result.strErr;
    EXPECT_EQ(result.strOut, "");
    const std::vector<std::string> lines = Lines(result.strErr);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Search aborted.");
    // The search in flight was given up.
    const std::vector<CScriptedResponder::SRequest> requests = server.Requests();
    ASSERT_GE(requests.size(), 4u);
    EXPECT_EQ(requests[1].kind, CScriptedResponder::RootDSE);
    EXPECT_EQ(requests[2].kind, CScriptedResponder::Search);
    EXPECT_EQ(requests[3].kind, CScriptedResponder::Abandon);
    EXPECT_EQ(requests[3].nAbandonId, requests[2].nMsgId);

    // The running line, written once as it ended.
    std::vector<std::string> waiting;
    for (const std::string& line : lines)
        if (line.rfind("Waiting for results", 0) == 0)
            waiting.push_back(line);
    if (!c.bWaitForDots)
        return;
    ASSERT_EQ(waiting.size(), 1u) << result.strErr;
    EXPECT_TRUE(std::regex_match(waiting[0], std::regex("Waiting for results\\.\\.+"))) << waiting[0];
}

INSTANTIATE_TEST_SUITE_P(Cases, Cancel,
                         ::testing::Values(SCancelCase{"interrupt_after_the_dots", SIGINT, false, true},
                                           SCancelCase{"terminate", SIGTERM, false, false},
                                           SCancelCase{"terminate_with_the_interrupt_ignored", SIGTERM, true, false}),
                         [](const ::testing::TestParamInfo<SCancelCase>& testInfo) { return testInfo.param.name; });
