// SPDX-License-Identifier: MIT
#include "testsupport/far_site.h"

namespace vorlane::test {

namespace {

// Server options with only the TLS identity set.
TestServerOptions TlsFor(const TlsIdentity& identity) {
  TestServerOptions options;
  options.tls = identity;
  return options;
}

std::string AtHost(std::string_view scheme, int port, std::string_view target) {
  return std::string(scheme) + "://" + std::string(FarSite::kHost) + ":" + std::to_string(port) +
         std::string(target);
}

}  // namespace

// identity_ must be made before secure_, because TlsFor reads it. The members are declared in that
// order.
FarSite::FarSite(std::chrono::milliseconds roundTrip)
    : identity_(MakeSelfSignedIdentity(kHost)),
      secure_(TlsFor(identity_)),
      secureRelay_(roundTrip),
      plainRelay_(roundTrip) {
  // Any request the plain server does not route gets a 301 to the same target at the secure
  // relay's address. The relay's port is read when each request arrives.
  plain_.SetFallback([this](const ReceivedRequest& request) {
    return TestResponse{
        301, {}, {{"Location", HttpsUrl(request.target)}}, "moved to https\n", false};
  });
}

FarSite::~FarSite() {
  plain_.Stop();
  secure_.Stop();
}

// The CA file is written first. The servers start before the relays, because each relay takes its
// server's port. && stops at the first failure and leaves the later parts unstarted. An empty
// certificate means the identity could not be made.
bool FarSite::Start() {
  return !identity_.certificatePem.empty() && WriteTextFile(caFile_, identity_.certificatePem) &&
         secure_.Start() && plain_.Start() && secureRelay_.Start(secure_.Port()) &&
         plainRelay_.Start(plain_.Port());
}

std::string FarSite::HttpUrl(std::string_view target) const {
  return AtHost("http", plainRelay_.Port(), target);
}

std::string FarSite::HttpsUrl(std::string_view target) const {
  return AtHost("https", secureRelay_.Port(), target);
}

// The plain relay's port first, then the secure relay's.
std::vector<int> FarSite::Ports() const { return {plainRelay_.Port(), secureRelay_.Port()}; }

std::uint64_t FarSite::ConnectionCount() const {
  return secureRelay_.ConnectionCount() + plainRelay_.ConnectionCount();
}

}  // namespace vorlane::test
