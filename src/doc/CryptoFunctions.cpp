// libcrypto's functions as the certificate summary calls them, forwarded to
// the library opened at the first call (see CSharedLibrary).

#include "platform/CSharedLibrary.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/x509.h>

namespace {

// Made once and never destroyed (see CSharedLibrary).
const CSharedLibrary& Crypto()
{
    static const CSharedLibrary* const library = new CSharedLibrary(QUOR_CRYPTO_SONAME);
    return *library;
}

} // namespace

#define QUOR_FORWARD(...) QUOR_FORWARD_TO(Crypto(), __VA_ARGS__)

QUOR_FORWARD(int, ASN1_TIME_to_tm, (const ASN1_TIME *s, struct tm *tm), (s, tm))
QUOR_FORWARD(int, BIO_free, (BIO *a), (a))
QUOR_FORWARD(long, BIO_ctrl, (BIO *bp, int cmd, long larg, void *parg), (bp, cmd, larg, parg))
QUOR_FORWARD(BIO*, BIO_new, (const BIO_METHOD *type), (type))
QUOR_FORWARD(const BIO_METHOD*, BIO_s_mem, (void), ())
QUOR_FORWARD(int, X509_NAME_print_ex, (BIO *out, const X509_NAME *nm, int indent, unsigned long flags), (out, nm, indent, flags))
QUOR_FORWARD(void, X509_free, (X509 *a), (a))
QUOR_FORWARD(const ASN1_TIME*, X509_get0_notAfter, (const X509 *x), (x))
QUOR_FORWARD(const ASN1_TIME*, X509_get0_notBefore, (const X509 *x), (x))
QUOR_FORWARD(X509_NAME*, X509_get_issuer_name, (const X509 *a), (a))
QUOR_FORWARD(X509_NAME*, X509_get_subject_name, (const X509 *a), (a))
QUOR_FORWARD(X509*, d2i_X509, (X509 **a, const unsigned char **in, long len), (a, in, len))
