#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace vkstandin {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
    void operator()(X509* cert) const { X509_free(cert); }
};

// A self-signed certificate for 127.0.0.1 and localhost, made anew for every run.
struct SelfSignedCertificate {
    std::unique_ptr<EVP_PKEY, KeyDeleter> key;
    std::unique_ptr<X509, CertDeleter> cert;
    std::string pem;  // the certificate in PEM form, for the client to trust
};

// Empty members when OpenSSL fails.
SelfSignedCertificate MakeSelfSignedCertificate();

}  // namespace vkstandin
