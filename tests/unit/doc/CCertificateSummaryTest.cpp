/*
 * Checks that a DER certificate is summarised as readable names and times, and that bytes which
 * are not exactly one certificate give an empty optional. Both tests start from the same generated
 * sample, which the second one cuts, extends or doubles.
 */
#include "doc/CCertificateSummary.h"
#include "support/TestCertificate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testcert::MakeCertificate;

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::string& SampleCertificate()
{
    static const std::string der =
        MakeCertificate({{"C", "SE"}, {"O", "Exempel AB"}, {"CN", "Åsa Öberg, Jr."}},
                        {{"C", "SE"}, {"CN", "Exempel CA"}}, "260102030405Z", "20351231235959Z");
    return der;
}

TEST(CCertificateSummaryTest, ReadsSubjectIssuerAndValidityOfADerCertificate)
{
    const auto summary = CCertificateSummary::Read(SampleCertificate());
    ASSERT_TRUE(summary.has_value());
    // RFC 2253: the last RDN first, a comma in a value escaped, UTF-8 kept.
    EXPECT_EQ(summary->m_strSubject, "CN=Åsa Öberg\\, Jr.,O=Exempel AB,C=SE");
    EXPECT_EQ(summary->m_strIssuer, "CN=Exempel CA,C=SE");
    // UTCTime and GeneralizedTime both read.
    EXPECT_EQ(summary->m_strNotBefore, "2026-01-02 03:04:05 UTC");
    EXPECT_EQ(summary->m_strNotAfter, "2035-12-31 23:59:59 UTC");
    EXPECT_EQ(summary->FormatSubject(), "Subject: CN=Åsa Öberg\\, Jr.,O=Exempel AB,C=SE");
    EXPECT_EQ(summary->FormatIssuer(), "Issuer: CN=Exempel CA,C=SE");
    EXPECT_EQ(summary->FormatValidity(), "Valid: 2026-01-02 03:04:05 UTC to 2035-12-31 23:59:59 UTC");
}

TEST(CCertificateSummaryTest, BytesThatAreNotExactlyOneCertificateHaveNoSummary)
{
    const std::string& der = SampleCertificate();
    // A trailing byte or a second certificate follows a complete valid one, so parsing a good
    // prefix is not enough. The JPEG bytes need their explicit length of 10 because they contain a
    // zero byte.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "not a certificate"},
        {"truncated", der.substr(0, der.size() - 1)},
        {"only the header", der.substr(0, 4)},
        {"trailing byte", der + '\0'},
        {"two certificates", der + der},
        {"a JPEG's start", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10)},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(CCertificateSummary::Read(c.bytes).has_value()) << c.what;
}

} // namespace
