#include "doc/CCertificateSummary.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct CKeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct CX509Free {
    void operator()(X509* p) const { X509_free(p); }
};

using CField = std::pair<const char*, const char*>;

void AddFields(X509_NAME* name, const std::vector<CField>& fields)
{
    for (const auto& [field, value] : fields)
        X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value), -1,
                                   -1, 0);
}

// A signed DER certificate with the given names and validity (GeneralizedTime or UTCTime text).
std::string MakeCertificate(const std::vector<CField>& subject, const std::vector<CField>& issuer,
                            const char* notBefore, const char* notAfter)
{
    std::unique_ptr<EVP_PKEY, CKeyFree> key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, CX509Free> certificate(X509_new());
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 7);
    AddFields(X509_get_subject_name(certificate.get()), subject);
    AddFields(X509_get_issuer_name(certificate.get()), issuer);
    ASN1_TIME_set_string(X509_getm_notBefore(certificate.get()), notBefore);
    ASN1_TIME_set_string(X509_getm_notAfter(certificate.get()), notAfter);
    X509_set_pubkey(certificate.get(), key.get());
    X509_sign(certificate.get(), key.get(), EVP_sha256());
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate.get(), &der);
    std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);
    return bytes;
}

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
