// SPDX-License-Identifier: MIT
#include "testsupport/test_tls_identity.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "testsupport/openssl_owners.h"

namespace vorlane::test {

namespace {

// Issuer and subject are both this certificate because it signs itself. The subject key identifier
// hashes the public key, so the key must be set before extensions are added. X509_add_ext keeps
// its own copy, so ours is freed either way.
bool AddExtension(X509* certificate, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (extension == nullptr) return false;
  const bool added = X509_add_ext(certificate, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

// Eight random bytes are packed big-endian into a 64-bit value; clearing the top bit of the first
// byte keeps the number positive.
bool SetRandomSerial(X509* certificate) {
  unsigned char bytes[8];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return false;
  bytes[0] &= 0x7F;  // a positive serial number
  std::uint64_t serial = 0;
  for (unsigned char byte : bytes) serial = (serial << 8) | byte;
  return ASN1_INTEGER_set_uint64(X509_get_serialNumber(certificate), serial) == 1;
}

bool FillCertificate(X509* certificate, EVP_PKEY* key, std::string_view hostName) {
  // A version value of 2 means X.509 v3, which extensions need.
  if (X509_set_version(certificate, 2) != 1 || !SetRandomSerial(certificate)) return false;
  // The certificate is valid from an hour before now to a day after.
  X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
  if (X509_set_pubkey(certificate, key) != 1) return false;
  X509_NAME* name = X509_get_subject_name(certificate);
  const auto* commonName = reinterpret_cast<const unsigned char*>("Vorlane test server");
  if (X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, commonName, -1, -1, 0) != 1) {
    return false;
  }
  // Setting the issuer equal to the subject makes the certificate self-issued.
  if (X509_set_issuer_name(certificate, name) != 1) return false;
  std::string alternativeNames = "IP:127.0.0.1,DNS:localhost";
  if (!hostName.empty()) alternativeNames += ",DNS:" + std::string(hostName);
  // CA:TRUE together with keyCertSign lets a client take this certificate as its trust anchor.
  // Signing comes last because the signature covers every field set before it.
  return AddExtension(certificate, NID_basic_constraints, "critical,CA:TRUE") &&
         AddExtension(certificate, NID_key_usage, "critical,digitalSignature,keyCertSign") &&
         AddExtension(certificate, NID_subject_key_identifier, "hash") &&
         AddExtension(certificate, NID_subject_alt_name, alternativeNames.c_str()) &&
         X509_sign(certificate, key, EVP_sha256()) > 0;
}

// Copies the data out of the BIO's own buffer, which goes away when the BIO is freed.
std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

}  // namespace

// Any failure returns an empty identity. The private key is written in PEM without encryption.
TlsIdentity MakeSelfSignedIdentity(std::string_view hostName) {
  KeyOwner key(EVP_EC_gen("P-256"));
  CertificateOwner certificate(X509_new());
  if (!key || !certificate || !FillCertificate(certificate.get(), key.get(), hostName)) return {};
  BioOwner certificateBio(BIO_new(BIO_s_mem()));
  BioOwner keyBio(BIO_new(BIO_s_mem()));
  if (!certificateBio || !keyBio ||
      PEM_write_bio_X509(certificateBio.get(), certificate.get()) != 1 ||
      PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) !=
          1) {
    return {};
  }
  return {BioText(certificateBio.get()), BioText(keyBio.get())};
}

// flush returns the stream, so false covers both a file that did not open and a failed write.
bool WriteTextFile(const std::string& path, std::string_view text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(file.flush());
}

}  // namespace vorlane::test
