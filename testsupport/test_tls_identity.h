// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace vorlane::test {

// A certificate and its private key, both in PEM.
struct TlsIdentity {
  std::string certificatePem;
  std::string privateKeyPem;
};

// A fresh self-signed certificate (EC P-256) for 127.0.0.1 and localhost, and for `hostName`
// when one is given, valid for a day. It is its own issuer, so a client trusts it by taking the
// certificate as a CA file. Empty on failure.
TlsIdentity MakeSelfSignedIdentity(std::string_view hostName = {});

// Writes `text` to `path`, replacing the file; false on failure.
bool WriteTextFile(const std::string& path, std::string_view text);

}  // namespace vorlane::test
