// SPDX-License-Identifier: MIT
#pragma once

#include <curl/curl.h>

#include <string>

// The certificates https transfers are checked against, read once per process.
namespace vorlane {

// A certificate store of OpenSSL's, loaded once and then handed to every TLS context that
// libcurl makes. OpenSSL's store takes its own lock, so that many contexts on many threads may
// check against one store at once (libcurl's own store cache relies on the same).
class CertificateStore {
 public:
  // The system's store (the bundle and folder libcurl was built with), plus the certificates of
  // `extraCaFile` when it is not empty.
  explicit CertificateStore(const std::string& extraCaFile);
  ~CertificateStore();
  CertificateStore(const CertificateStore&) = delete;
  CertificateStore& operator=(const CertificateStore&) = delete;

  // Makes the transfer check against this store instead of reading a bundle of its own for
  // every connection. Certificates and host names are still verified.
  CURLcode UseFor(CURL* easy) const;

 private:
  static CURLcode InstallInContext(CURL* easy, void* sslContext, void* self);

  void* store_;  // X509_STORE, kept out of this header so that its users need no OpenSSL
};

}  // namespace vorlane
