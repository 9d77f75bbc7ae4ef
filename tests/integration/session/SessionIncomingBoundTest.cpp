#include "support/CScriptedResponder.h"
#include "CSessionFixture.h"

#include <gmock/gmock.h>

#include <cstdint>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using Responder = CScriptedResponder;

// The start of an LDAP message whose header claims length bytes, and the
// message id it answers; nothing of the rest follows.
std::string MessageHeader(std::uint32_t length)
{
    std::string bytes = "\x30\x84";
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>((length >> shift) & 0xFF);
    return bytes + "\x02\x01\x02";
}

const std::string kRefused =
    "Error: The server's answer is longer than 100000 bytes (the maxIncoming setting) or empty; the connection is closed.";
const std::string kDn = "cn=Ann Berg,o=VSK,c=SE";

// kDn with one description value of the given length.
Responder::SAnswer EntryOfLength(std::size_t length)
{
    return Responder::Entries({{kDn, {{"description", {std::string(length, 'v')}}}}});
}

// A server that claims or sends more than the bound of 100000 bytes.
class IncomingBoundTest : public CSessionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_responder.IsRunning());
        m_session.SetMaxIncoming(100000);
        // A wait the bound does not end is cancelled after 3 seconds.
        m_host.m_onPoll = [this](int n) {
            if (n > m_nCancelAt)
                m_session.Cancel();
        };
    }

    bool OpenResponder()
    {
        m_nCancelAt = m_host.m_nPolls + 30;
        return Open(m_responder.Host(), m_responder.Port());
    }

    // Reads kDn, the server answering as given.
    bool ReadAnswered(const Responder::SAnswer& answer)
    {
        m_responder.QueueAnswer(Responder::Search, answer);
        m_nCancelAt = m_host.m_nPolls + 30;
        return m_session.ReadEntry(kDn);
    }

    // After a refusal the next command connects again and is answered.
    void ExpectUsableAgain()
    {
        EXPECT_FALSE(m_session.IsConnected());
        m_doc.ClearMessages();
        ASSERT_TRUE(OpenResponder());
        ASSERT_TRUE(ReadAnswered(EntryOfLength(10)));
        EXPECT_EQ(m_doc.m_nEntries, 1);
    }

    Responder m_responder;
    int m_nCancelAt = 0;
};

struct SRefusedCase {
    const char* name;
    Responder::SAnswer answer;
};

class RefusedAnswerTest : public IncomingBoundTest, public ::testing::WithParamInterface<SRefusedCase> {};

// A header that claims 2 GB is refused at once, before any of its bytes is
// waited for, whether they never come or trickle in; so is a whole answer
// above the bound, and a message of no length.
TEST_P(RefusedAnswerTest, SearchAnswerIsRefusedAndTheSessionStaysUsable)
{
    ASSERT_TRUE(OpenResponder());
    m_doc.ClearMessages();
    EXPECT_FALSE(ReadAnswered(GetParam().answer));
    EXPECT_THAT(m_doc.m_messages, ElementsAre(kRefused));
    EXPECT_LT(m_host.m_nPolls, m_nCancelAt) << "not cancelled";
    EXPECT_EQ(m_doc.m_nEntries, 0);
    ExpectUsableAgain();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedAnswerTest,
    ::testing::Values(SRefusedCase{"HugeHeader", Responder::Raw(MessageHeader(0x7FFFFFFF))},
                      SRefusedCase{"HugeHeaderTrickling", Responder::Raw(MessageHeader(0x7FFFFFFF), true)},
                      SRefusedCase{"HeaderJustAboveTheBound", Responder::Raw(MessageHeader(100001), true)},
                      SRefusedCase{"EntryAboveTheBound", EntryOfLength(100000)},
                      SRefusedCase{"EmptyMessage", Responder::Raw(std::string("\x30\x00", 2))}),
    [](const ::testing::TestParamInfo<SRefusedCase>& testInfo) { return testInfo.param.name; });

TEST_F(IncomingBoundTest, EntryBelowTheBoundIsRead)
{
    ASSERT_TRUE(OpenResponder());
    ASSERT_TRUE(ReadAnswered(EntryOfLength(99000)));
    ASSERT_EQ(m_doc.m_nEntries, 1);
    EXPECT_THAT(m_doc.m_messages, Not(testing::Contains(HasSubstr("Error"))));
}

TEST_F(IncomingBoundTest, BrowseAnswerIsRefused)
{
    ASSERT_TRUE(OpenResponder());
    m_doc.ClearMessages();
    m_responder.QueueAnswer(Responder::Search, Responder::Raw(MessageHeader(0x7FFFFFFF), true));
    m_nCancelAt = m_host.m_nPolls + 30;
    EXPECT_EQ(m_session.BrowseUnderDN("o=VSK,c=SE"), 0);
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Browsing: o=VSK,c=SE", kRefused));
    EXPECT_LT(m_host.m_nPolls, m_nCancelAt) << "not cancelled";
    ExpectUsableAgain();
}

TEST_F(IncomingBoundTest, BindAnswerIsRefused)
{
    m_responder.QueueAnswer(Responder::Bind, Responder::Raw(MessageHeader(0x7FFFFFFF), true));
    EXPECT_FALSE(OpenResponder());
    EXPECT_THAT(m_doc.m_messages, ElementsAre("Connecting to the server: 127.0.0.1", "Binding to the server.", kRefused));
    EXPECT_LT(m_host.m_nPolls, m_nCancelAt) << "not cancelled";
    ExpectUsableAgain();
}

} // namespace
