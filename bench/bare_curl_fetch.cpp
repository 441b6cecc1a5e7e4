// SPDX-License-Identifier: MIT
#include "bench/bare_curl_fetch.h"

#include <vector>

#include "web/internal/curl_handles.h"

namespace vorlane::bench {

namespace {

std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

std::size_t IgnoreHeader(char*, std::size_t size, std::size_t count, void*) { return size * count; }

int KeepGoing(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return 0; }

}  // namespace

BareCurlShare::BareCurlShare() : share_(curl_share_init()) {
  if (share_ == nullptr) return;
  curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &BareCurlShare::Lock);
  curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &BareCurlShare::Unlock);
  curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

BareCurlShare::~BareCurlShare() {
  if (share_ != nullptr) curl_share_cleanup(share_);
}

void BareCurlShare::Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
  if (data >= 0 && data < CURL_LOCK_DATA_LAST)
    static_cast<BareCurlShare*>(self)->locks_[data].lock();
}

void BareCurlShare::Unlock(CURL*, curl_lock_data data, void* self) {
  if (data >= 0 && data < CURL_LOCK_DATA_LAST) {
    static_cast<BareCurlShare*>(self)->locks_[data].unlock();
  }
}

std::string BareCurlFetch(const std::string& url, const BareCurlShare& share) {
  const CurlEasy easy(curl_easy_init());
  if (!easy) return {};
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
  curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, 60000L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, 30L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(e, CURLOPT_PROXY, "");
  curl_easy_setopt(e, CURLOPT_SHARE, share.get());
  curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &IgnoreHeader);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &AppendBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &KeepGoing);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  return curl_easy_perform(e) == CURLE_OK ? body : std::string();
}

}  // namespace vorlane::bench
