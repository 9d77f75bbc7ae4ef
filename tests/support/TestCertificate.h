#pragma once

// A DER certificate made at test time with libcrypto, with the names and
// validity a test wants to see again (link OpenSSL::Crypto).

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testcert {

// A name's fields in order, as "C", "SE"; values UTF-8.
using CField = std::pair<const char*, const char*>;

inline void AddFields(X509_NAME* name, const std::vector<CField>& fields)
{
    for (const auto& [field, value] : fields)
        X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value), -1,
                                   -1, 0);
}

// Signed with a new P-256 key; the times as ASN1_TIME_set_string takes them
// ("YYMMDDhhmmssZ" UTCTime or "YYYYMMDDhhmmssZ" GeneralizedTime).
inline std::string MakeCertificate(const std::vector<CField>& subject, const std::vector<CField>& issuer,
                                   const char* notBefore, const char* notAfter)
{
    struct CKeyFree {
        void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    };
    struct CX509Free {
        void operator()(X509* p) const { X509_free(p); }
    };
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
    std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length > 0 ? length : 0));
    OPENSSL_free(der);
    return bytes;
}

} // namespace testcert
