// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace vorlane {

// The platform's own defaults, so that a server that does not answer or stops sending cannot
// hold a worker for ever: 60 s to connect (TLS handshake included), and a transfer that
// receives nothing for 30 s ends (curl's low-speed limit of 1 byte per second over 30 s; curl
// averages the speed over its last few seconds, so once data has flowed the end comes a few
// seconds later).
inline constexpr std::chrono::milliseconds kHttpConnectTimeout{60'000};
inline constexpr std::chrono::seconds kHttpStallTimeout{30};

// A redirect loop ends after this many redirects (libcurl's own default is unlimited).
inline constexpr int kHttpMaxRedirects = 10;

// No page is this big: a larger body is cut here instead of exhausting memory.
inline constexpr std::size_t kHttpMaxBodyBytes = std::size_t{256} << 20;

// What a transfer uses; the program always runs with the constants above and the system's
// certificate store. Only tests change them (http_test_seams.h).
struct HttpSettings {
  std::chrono::milliseconds connectTimeout = kHttpConnectTimeout;
  std::chrono::seconds stallTimeout = kHttpStallTimeout;
  std::size_t maxBodyBytes = kHttpMaxBodyBytes;
  std::string extraCaFile;  // empty: the system's store only
};

HttpSettings CurrentHttpSettings();

}  // namespace vorlane
