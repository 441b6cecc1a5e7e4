// SPDX-License-Identifier: MIT
#include "web/internal/certificate_store.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include "web/internal/curl_handles.h"

namespace vorlane {

namespace {

struct SystemCaLocations {
  std::string file;
  std::string folder;
};

// What libcurl itself would read: the paths it was built with, as a fresh handle reports them.
SystemCaLocations DefaultCaLocations() {
  SystemCaLocations locations;
  const CurlEasy easy(curl_easy_init());
  if (!easy) return locations;
  char* path = nullptr;
  if (curl_easy_getinfo(easy.get(), CURLINFO_CAINFO, &path) == CURLE_OK && path != nullptr) {
    locations.file = path;
  }
  path = nullptr;
  if (curl_easy_getinfo(easy.get(), CURLINFO_CAPATH, &path) == CURLE_OK && path != nullptr) {
    locations.folder = path;
  }
  return locations;
}

const char* OrNull(const std::string& path) { return path.empty() ? nullptr : path.c_str(); }

X509_STORE* LoadStore(const std::string& extraCaFile) {
  X509_STORE* store = X509_STORE_new();
  if (store == nullptr) return nullptr;
  const SystemCaLocations system = DefaultCaLocations();
  // A file or folder that will not load leaves fewer certificates trusted, never more: the
  // handshake then fails as it would have with libcurl's own loading.
  if (!system.file.empty() || !system.folder.empty()) {
    X509_STORE_load_locations(store, OrNull(system.file), OrNull(system.folder));
  }
  if (!extraCaFile.empty()) X509_STORE_load_locations(store, extraCaFile.c_str(), nullptr);
  // The flags libcurl sets on a store of its own: an intermediate certificate may be trusted as
  // the end of a chain, and trusted certificates are looked at first.
  X509_STORE_set_flags(store, X509_V_FLAG_PARTIAL_CHAIN | X509_V_FLAG_TRUSTED_FIRST);
  return store;
}

}  // namespace

CertificateStore::CertificateStore(const std::string& extraCaFile)
    : store_(LoadStore(extraCaFile)) {}

CertificateStore::~CertificateStore() { X509_STORE_free(static_cast<X509_STORE*>(store_)); }

CURLcode CertificateStore::InstallInContext(CURL*, void* sslContext, void* self) {
  auto* const store = static_cast<X509_STORE*>(static_cast<CertificateStore*>(self)->store_);
  if (store == nullptr || X509_STORE_up_ref(store) != 1) return CURLE_SSL_CACERT_BADFILE;
  SSL_CTX_set_cert_store(static_cast<SSL_CTX*>(sslContext), store);  // takes the reference
  return CURLE_OK;
}

CURLcode CertificateStore::UseFor(CURL* easy) const {
  // No bundle and no folder for libcurl to read: the context function installs this store.
  const char* const none = nullptr;
  CURLcode code = curl_easy_setopt(easy, CURLOPT_CAINFO, none);
  if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_CAPATH, none);
  if (code == CURLE_OK) {
    code = curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &CertificateStore::InstallInContext);
  }
  if (code == CURLE_OK) {
    code = curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, const_cast<CertificateStore*>(this));
  }
  return code;
}

}  // namespace vorlane
