// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "testsupport/temporary_folder.h"
#include "testsupport/test_http_server.h"
#include "testsupport/test_relay.h"
#include "testsupport/test_tls_identity.h"

namespace vorlane::test {

// The site as users meet it: an https server at a host name, `roundTrip` away behind a relay,
// with a certificate made for the test; the listing host's http address, behind a relay of its
// own, answers every request with a redirect to the same target over https. The names resolve
// only where a test says so (HostPorts, with the HTTP layer's test settings), and the
// certificate is trusted only where a test takes CaFile.
class FarSite {
 public:
  static constexpr std::string_view kHost = "cars.far-site.test";

  explicit FarSite(std::chrono::milliseconds roundTrip);
  ~FarSite();  // the servers stop before the relays whose ports their redirects name
  FarSite(const FarSite&) = delete;
  FarSite& operator=(const FarSite&) = delete;

  // The https site, for routes; its Url and Origin are the near address, without the relay.
  TestHttpServer& Secure() { return secure_; }
  const TestHttpServer& Secure() const { return secure_; }

  // Starts both servers and both relays; false when one does not start.
  bool Start();

  std::string HttpUrl(std::string_view target) const;   // the listing host's http address
  std::string HttpsUrl(std::string_view target) const;  // the same target over https
  // The file of the certificate that signs the site's own.
  const std::string& CaFile() const { return caFile_; }
  // The ports at kHost that must resolve to 127.0.0.1.
  std::vector<int> Ports() const;

  // Connections the site accepted, over http and https.
  std::uint64_t ConnectionCount() const;

 private:
  TemporaryFolder folder_{"vorlane-far-site"};
  std::string caFile_ = folder_.File("far-site-ca.pem");
  TlsIdentity identity_;
  TestHttpServer secure_;
  TestHttpServer plain_;
  TestRelay secureRelay_;
  TestRelay plainRelay_;
};

}  // namespace vorlane::test
