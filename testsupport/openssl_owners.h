// SPDX-License-Identifier: MIT
#pragma once

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>

namespace vorlane::test {

// Move-only owners of the OpenSSL objects the test server makes.

struct KeyFree {
  // unique_ptr calls its deleter only for a non-null pointer, so each free function here runs
  // once, when its owner is reset or destroyed.
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
// BIO_free returns a status, which this deleter drops.
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct SslContextFree {
  void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};

using KeyOwner = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertificateOwner = std::unique_ptr<X509, CertificateFree>;
using BioOwner = std::unique_ptr<BIO, BioFree>;
using SslContextOwner = std::unique_ptr<SSL_CTX, SslContextFree>;

}  // namespace vorlane::test
