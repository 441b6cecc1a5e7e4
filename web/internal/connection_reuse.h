// SPDX-License-Identifier: MIT
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <string>

#include "web/internal/certificate_store.h"
#include "web/internal/curl_handles.h"
#include "web/internal/http_settings.h"

// What the HTTP layer keeps beneath the handles of each request: connections kept alive per
// thread, one certificate store and one cache of names and TLS sessions per process.
//
// libcurl's connection cache belongs to a multi handle (or a share) and may not be used by
// concurrent threads, locks or not; its name cache and TLS sessions may. An easy handle takes
// one share only, so the process-wide share holds names and sessions, and each thread runs its
// transfers through a multi handle of its own, whose cache keeps the connections they leave open.
namespace vorlane {

// A few idle connections per thread and scheme: a worker talks to the listing host over http and
// https, and to a proxy at most; the oldest idle one is closed to make room.
inline constexpr long kKeptConnectionsPerScheme = 3;
// An idle connection older than this is closed rather than used, at the thread's next request;
// servers commonly close theirs after some seconds to a few minutes.
inline constexpr std::chrono::seconds kKeptConnectionIdleTime{30};

// What transfers of one trust and name setting share across threads. The program only ever has
// one; a test that trusts another CA file or resolves a test name gets one of its own, so that
// no session or name crosses from one setting into another.
struct SharedTransferState {
  explicit SharedTransferState(const std::string& extraCaFile) : certificates(extraCaFile) {}

  CertificateStore certificates;
  CurlShare share;  // names and TLS sessions
};

// The state for these settings, made on first use and kept until the process ends.
const SharedTransferState& SharedStateFor(const HttpSettings& settings);

// Which of a thread's connection caches a transfer runs in. libcurl 8 lets a request for an http
// address go over a kept TLS connection to the same host and port, where a fresh connection would
// speak plain http (7.88 does not): http and https transfers keep their connections apart, so
// that a kept connection never gives another answer than a fresh one.
enum class ConnectionScheme { kPlain, kTls };

// By the address's scheme, in any letter case; an address without "https://" is plain.
ConnectionScheme SchemeOf(const std::string& url);

// The calling thread's multi handle for `scheme`, which runs one transfer at a time and keeps the
// connections its transfers leave open. A connection made under other settings is never used:
// the thread's connections are closed when the settings change (only tests change them). Closed
// when the thread ends. Null when libcurl cannot make one.
CURLM* ThreadConnections(const SharedTransferState& state, ConnectionScheme scheme);

}  // namespace vorlane
