// SPDX-License-Identifier: MIT
#pragma once

#include <curl/curl.h>

#include <mutex>
#include <string>
#include <vector>

namespace vorlane::bench {

// The name-cache and TLS-session share of the bare fetches, with locks so that several threads
// can use it at once, as the HTTP layer's own share does (each transfer has a cookie engine of
// its own, as the layer's have). It also carries what a far test site needs: its CA file and the
// entries that resolve its name.
class BareCurlShare {
 public:
  BareCurlShare();
  BareCurlShare(std::string caFile, const std::vector<std::string>& resolveEntries);
  ~BareCurlShare();
  BareCurlShare(const BareCurlShare&) = delete;
  BareCurlShare& operator=(const BareCurlShare&) = delete;

  CURLSH* get() const { return share_; }
  const std::string& CaFile() const { return caFile_; }
  curl_slist* ResolveList() const { return resolve_; }

 private:
  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
  static void Unlock(CURL*, curl_lock_data data, void* self);

  CURLSH* share_;
  std::string caFile_;
  curl_slist* resolve_ = nullptr;
  std::mutex locks_[CURL_LOCK_DATA_LAST];
};

// How a bare fetch connects: a fresh connection closed after the request, as every request did
// before connections were kept; or the calling thread's one easy handle, reset for each request,
// whose connections libcurl keeps alive between them.
enum class BareConnection { kFresh, kKeptAlive };

// A GET of `url` with the HTTP layer's transfer settings, straight through libcurl: the
// time-outs, the protocol lists, the agent and the default header lines, a cookie engine, the
// share, the progress callback through which an abort would come. The body, or "" on failure.
std::string BareCurlFetch(const std::string& url, const BareCurlShare& share,
                          BareConnection connection = BareConnection::kFresh);

}  // namespace vorlane::bench
