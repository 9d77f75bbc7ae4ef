/*
 * Turns the DER bytes of an X.509 certificate into display strings with OpenSSL. Read parses the
 * bytes and passes the names to FormatName and the times to FormatTime, each of which reports
 * failure by returning false. One failure drops the whole summary, so a caller gets four filled-in
 * fields or none. The Format members then only put labels before the stored strings.
 */
#include "doc/CCertificateSummary.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/x509.h>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

struct CX509Free {
    void operator()(X509* p) const { X509_free(p); }
};
struct CBioFree {
    void operator()(BIO* p) const { BIO_free(p); }
};
using CX509Holder = std::unique_ptr<X509, CX509Free>;
using CBioHolder = std::unique_ptr<BIO, CBioFree>;

// RFC 2253 order and escapes, the values as UTF-8 rather than \XX escapes.
constexpr unsigned long kNameFlags = XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB;

// Prints into a memory BIO, because OpenSSL writes a name of unknown length there; text is left
// alone when this fails.
bool FormatName(const X509_NAME* name, std::string& text)
{
    if (name == nullptr)
        return false;
    CBioHolder bio(BIO_new(BIO_s_mem()));
    if (!bio || X509_NAME_print_ex(bio.get(), name, 0, kNameFlags) < 0)
        return false;
    char* data = nullptr;
    // data points into the BIO's own buffer and has no terminating zero, so it is copied by length
    // before the holder frees the BIO.
    const long length = BIO_get_mem_data(bio.get(), &data);
    text.assign(data, static_cast<std::size_t>(length > 0 ? length : 0));
    return true;
}

bool FormatTime(const ASN1_TIME* time, std::string& text)
{
    std::tm tm{};
    // The null test must come first: OpenSSL takes a null time here as the current time.
    if (time == nullptr || ASN1_TIME_to_tm(time, &tm) != 1)
        return false;
    char buffer[80];
    // tm counts years from 1900 and months from 0, so 124 and 0 print as 2024-01.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d UTC", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    text = buffer;
    return true;
}

} // namespace

std::optional<CCertificateSummary> CCertificateSummary::Read(const std::string& der)
{
    if (der.empty())
        return std::nullopt;
    const auto* start = reinterpret_cast<const unsigned char*>(der.data());
    // d2i_X509 moves next past the bytes it parsed, so start is kept to measure them against.
    const unsigned char* next = start;
    CX509Holder certificate(d2i_X509(nullptr, &next, static_cast<long>(der.size())));
    // A value with bytes after the certificate is something else.
    if (!certificate || next != start + der.size())
        return std::nullopt;
    CCertificateSummary summary;
    if (!FormatName(X509_get_subject_name(certificate.get()), summary.m_strSubject) ||
        !FormatName(X509_get_issuer_name(certificate.get()), summary.m_strIssuer) ||
        !FormatTime(X509_get0_notBefore(certificate.get()), summary.m_strNotBefore) ||
        !FormatTime(X509_get0_notAfter(certificate.get()), summary.m_strNotAfter))
        return std::nullopt;
    return summary;
}

std::string CCertificateSummary::FormatSubject() const
{
    return "Subject: " + m_strSubject;
}

std::string CCertificateSummary::FormatIssuer() const
{
    return "Issuer: " + m_strIssuer;
}

std::string CCertificateSummary::FormatValidity() const
{
    return "Valid: " + m_strNotBefore + " to " + m_strNotAfter;
}
