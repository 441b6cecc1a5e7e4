// SPDX-License-Identifier: MIT
#include "bench/bare_curl_fetch.h"

#include <vector>

#include "web/internal/curl_handles.h"

namespace vorlane::bench {

namespace {

// The write callback appends each chunk to the std::string given as CURLOPT_WRITEDATA. It returns
// the whole byte count, because libcurl aborts the transfer when a write callback reports fewer
// bytes than it was given.
std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

// Accepts and drops every header byte. Returning size * count tells libcurl that all of them were
// handled.
std::size_t IgnoreHeader(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// Returning 0 lets the transfer go on; a nonzero value here is how libcurl would be told to abort.
int KeepGoing(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return 0; }

}  // namespace

// When curl_share_init fails, share_ stays null and get() passes null to CURLOPT_SHARE, so the
// transfers run with no share.
BareCurlShare::BareCurlShare() : share_(curl_share_init()) {
  if (share_ == nullptr) return;
  curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &BareCurlShare::Lock);
  curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &BareCurlShare::Unlock);
  // USERDATA hands this object's address to Lock and Unlock, which use it to reach locks_. The
  // object therefore must stay where it is, and copying is deleted.
  curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
  // Only the name cache and TLS sessions are shared, not cookies, so each easy handle keeps its
  // own cookie engine.
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

BareCurlShare::BareCurlShare(std::string caFile, const std::vector<std::string>& resolveEntries)
    : BareCurlShare() {
  caFile_ = std::move(caFile);
  for (const std::string& entry : resolveEntries) {
    // curl_slist_append returns null on failure. Keeping the old head then drops only that entry,
    // and the list built so far is kept.
    if (curl_slist* grown = curl_slist_append(resolve_, entry.c_str())) resolve_ = grown;
  }
}

BareCurlShare::~BareCurlShare() {
  if (share_ != nullptr) curl_share_cleanup(share_);
  curl_slist_free_all(resolve_);
}

// Takes one mutex per kind of shared data. The access mode is ignored, so shared and exclusive
// requests lock the same way, and a kind outside the array locks nothing.
void BareCurlShare::Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
  if (data >= 0 && data < CURL_LOCK_DATA_LAST)
    static_cast<BareCurlShare*>(self)->locks_[data].lock();
}

void BareCurlShare::Unlock(CURL*, curl_lock_data data, void* self) {
  if (data >= 0 && data < CURL_LOCK_DATA_LAST) {
    static_cast<BareCurlShare*>(self)->locks_[data].unlock();
  }
}

std::string BareCurlFetch(const std::string& url, const BareCurlShare& share,
                          BareConnection connection) {
  const bool fresh = connection == BareConnection::kFresh;
  // With thread_local, each thread keeps one handle, made by its first kept-alive call. A later
  // call resets the handle's options, but libcurl keeps its open connections for reuse.
  thread_local CurlEasy keptAlive;
  if (!fresh && !keptAlive) keptAlive.reset(curl_easy_init());
  // A fresh fetch gets a handle of its own, freed when freshEasy leaves scope. If either
  // curl_easy_init fails, the fetch returns "".
  CurlEasy freshEasy(fresh ? curl_easy_init() : nullptr);
  const CurlEasy& easy = fresh ? freshEasy : keptAlive;
  if (!easy) return {};
  if (!fresh) curl_easy_reset(easy.get());
  // The header list is declared before curl_easy_perform, so it lives through the transfer, which
  // reads it.
  CurlList headers;
  const std::vector<std::string> lines = {"Accept: */*", "Referer: " + url,
                                          "Accept-Language: zh-cn",
                                          "Content-Type: application/x-www-form-urlencoded"};
  for (const std::string& line : lines) AppendCurlLine(headers, line.c_str());
  std::string body;
  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // For kFresh, these two options open a new connection and close it after the request. kKeptAlive
  // sets both to 0, so connections are reused.
  curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, fresh ? 1L : 0L);
  curl_easy_setopt(e, CURLOPT_FORBID_REUSE, fresh ? 1L : 0L);
  if (!share.CaFile().empty()) curl_easy_setopt(e, CURLOPT_CAINFO, share.CaFile().c_str());
  if (share.ResolveList() != nullptr) curl_easy_setopt(e, CURLOPT_RESOLVE, share.ResolveList());
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, 60000L);
  // Together with LOW_SPEED_TIME, aborts a transfer that moves fewer than 1 byte per second for 30
  // seconds.
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, 30L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  // An empty proxy string turns off any proxy, including one set in the environment.
  curl_easy_setopt(e, CURLOPT_PROXY, "");
  curl_easy_setopt(e, CURLOPT_SHARE, share.get());
  // An empty cookie file name starts the cookie engine without reading any file.
  curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &IgnoreHeader);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &AppendBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &KeepGoing);
  // NOPROGRESS must be 0, or libcurl never calls KeepGoing.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  const bool fetched = curl_easy_perform(e) == CURLE_OK;
  // A kept handle outlives the share it ran on: it must not reach the share when it goes.
  curl_easy_setopt(e, CURLOPT_SHARE, nullptr);
  // A failed transfer yields "" even when part of the body arrived before it failed.
  return fetched ? body : std::string();
}

}  // namespace vorlane::bench
