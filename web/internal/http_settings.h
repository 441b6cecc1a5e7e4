// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_types.h"

// What the HTTP layer runs with: the settings of every transfer in the process, and the proxy
// list a session was opened with.
namespace vorlane {

// The defaults, so that a server that does not answer or stops sending cannot hold a worker for
// ever: 60 s to connect (TLS handshake included), and a transfer that receives nothing for 30 s
// ends (curl's low-speed limit of 1 byte per second over 30 s; curl averages the speed over its
// last few seconds, so once data has flowed the end comes a few seconds later).
inline constexpr std::chrono::milliseconds kHttpConnectTimeout{60'000};
inline constexpr std::chrono::seconds kHttpStallTimeout{30};

// A redirect loop ends after this many redirects (libcurl's own default is unlimited).
inline constexpr int kHttpMaxRedirects = 10;

// What real pages need, with room to spare: the site's listing and advertisement pages are about
// 100 KB, and the largest documents served as one HTML page (single-page standards, long logs)
// run to some 15 MiB. 64 MiB is four times that, so no ordinary page is ever cut. The cap is what
// bounds a server that never stops sending: a worker holds a cut body about three times over
// on its way to a row (the converted text, then the search's wide copy of it), so three workers
// on endless bodies stay under 600 MiB instead of growing without end (harvest_bench
// BM_ThreeWorkersEndlessBodies).
inline constexpr std::size_t kHttpMaxBodyBytes = std::size_t{64} << 20;

// What a transfer uses; the program always runs with the constants above and the system's
// certificate store. Only tests and benchmarks change them, through ScopedHttpSettings.
struct HttpSettings {
  std::chrono::milliseconds connectTimeout = kHttpConnectTimeout;
  std::chrono::seconds stallTimeout = kHttpStallTimeout;
  std::size_t maxBodyBytes = kHttpMaxBodyBytes;
  std::string extraCaFile;  // empty: the system's store only
  // libcurl's "host:port:address" entries, so that a test site at a host name resolves without
  // any system file; the program has none, so it never resolves a test's names.
  std::vector<std::string> resolveEntries;
};

HttpSettings CurrentHttpSettings();

// For tests and benchmarks only; the program never makes one. Changes the settings of every
// transfer in the process for as long as it lives, and gives back the settings it found when it
// ends, so that a test that fails cannot leave its settings to the tests after it.
class ScopedHttpSettings {
 public:
  ScopedHttpSettings();
  ~ScopedHttpSettings();
  ScopedHttpSettings(const ScopedHttpSettings&) = delete;
  ScopedHttpSettings& operator=(const ScopedHttpSettings&) = delete;

  // Shorter time-outs, so that a stalled server test takes seconds (the stall time counts in
  // whole seconds, at least 1).
  void SetTimeouts(std::chrono::milliseconds connect, std::chrono::seconds stall);

  // Another body cap: a lower one shows the cut without serving 64 MiB, a higher one lets a
  // benchmark hold a bigger page whole.
  void SetMaxBodyBytes(std::size_t maxBodyBytes);

  // Trusts the certificates in this PEM file for https (a self-signed test server); the empty
  // path goes back to the system's store alone.
  void TrustCaFile(const std::string& pemFile);

  // Makes `host` at `port` resolve to `address` (a test site at a host name).
  void Resolve(const std::string& host, int port, const std::string& address);

 private:
  HttpSettings found_;
};

// A proxy list as a session is opened with it: entries separated by spaces or ';', each
// either "host:port" (a proxy for every scheme) or "scheme=host:port" (for that scheme only).
// Only http and https matter here; other schemes are ignored, and a later entry for a scheme
// does not replace an earlier one. An entry without a host ("http://") still takes its schemes:
// it names a proxy that cannot be reached, and requests through it fail.
class HttpProxyList {
 public:
  static HttpProxyList Parse(const Text& list);

  // The proxy ("host:port", empty for an entry without a host) for a request of this scheme
  // ("http" or "https"), or none.
  std::optional<Text> For(std::string_view scheme) const;
  bool Empty() const { return !http_ && !https_; }

 private:
  std::optional<Text> http_;
  std::optional<Text> https_;
};

}  // namespace vorlane
