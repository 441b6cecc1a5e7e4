// SPDX-License-Identifier: MIT
#pragma once

#include <curl/curl.h>

#include <array>
#include <mutex>

namespace vorlane {

// A libcurl share whose data several threads use at once, each kind under its own mutex. The
// name cache is always shared: a named host is resolved once, while every request still opens
// its own connection.
class CurlShare {
 public:
  explicit CurlShare(bool shareCookies);
  ~CurlShare();
  CurlShare(const CurlShare&) = delete;
  CurlShare& operator=(const CurlShare&) = delete;

  CURLSH* get() const { return share_; }

 private:
  static void Lock(CURL* easy, curl_lock_data data, curl_lock_access access, void* self);
  static void Unlock(CURL* easy, curl_lock_data data, void* self);

  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
  CURLSH* share_;
};

// The process's automatic cookie store (and a name cache), for requests that leave cookies to
// the HTTP layer.
CurlShare& AutomaticCookieShare();

// A name cache alone, for requests that manage cookies themselves.
CurlShare& NameCacheShare();

}  // namespace vorlane
