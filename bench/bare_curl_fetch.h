// SPDX-License-Identifier: MIT
#pragma once

#include <curl/curl.h>

#include <mutex>
#include <string>

namespace vorlane::bench {

// The cookie and name-cache share of the bare fetches, with locks so that several threads can
// use it at once, as the HTTP layer's own share does.
class BareCurlShare {
 public:
  BareCurlShare();
  ~BareCurlShare();
  BareCurlShare(const BareCurlShare&) = delete;
  BareCurlShare& operator=(const BareCurlShare&) = delete;

  CURLSH* get() const { return share_; }

 private:
  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
  static void Unlock(CURL*, curl_lock_data data, void* self);

  CURLSH* share_;
  std::mutex locks_[CURL_LOCK_DATA_LAST];
};

// A GET of `url` with the HTTP layer's transfer settings, straight through libcurl: a fresh
// connection, the time-outs, the protocol lists, the agent and the default header lines, the
// cookie engine on `share`, the progress callback through which an abort would come. The body,
// or "" on failure.
std::string BareCurlFetch(const std::string& url, const BareCurlShare& share);

}  // namespace vorlane::bench
