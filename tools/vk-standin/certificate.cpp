/*
 * Makes a fresh P-256 key and an X.509 certificate signed with that same key, through OpenSSL.
 * MakeSelfSignedCertificate fills in the fields, adds the extensions with AddExtension, signs last
 * so that the signature covers them, and then writes the PEM text from the signed certificate. Key
 * and certificate leave as owning pointers; when making, extending or signing them fails, the
 * result has empty members.
 */
#include "certificate.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

namespace vkstandin {
namespace {

bool AddExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate stands as both issuer and subject, because it signs itself.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext == nullptr) return false;
    const bool added = X509_add_ext(cert, ext, -1) == 1;
    // X509_add_ext stores a copy, so this one is freed whether or not it was added.
    X509_EXTENSION_free(ext);
    return added;
}

}  // namespace

SelfSignedCertificate MakeSelfSignedCertificate() {
    SelfSignedCertificate result;
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, CertDeleter> cert(X509_new());
    if (!key || !cert) return {};
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    long serialNumber = 0;
    for (unsigned char b : serial) serialNumber = (serialNumber << 8) | b;
    X509_set_version(cert.get(), 2);
    // The mask leaves 31 bits, so the serial number cannot be negative.
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serialNumber & 0x7fffffffL);
    // Valid from an hour ago, so a clock slightly behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("VK stand-in"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    if (!AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") ||
        !AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") ||
        X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
        return {};
    }
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert.get());
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // Copied before BIO_free, which releases the memory data points to.
    result.pem.assign(data, size_t(size));
    BIO_free(bio);
    result.key = std::move(key);
    result.cert = std::move(cert);
    return result;
}

}  // namespace vkstandin
