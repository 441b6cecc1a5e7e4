// SPDX-License-Identifier: MIT
#include "web/internal/http_redirect.h"

#include <curl/curl.h>

#include <string_view>

#include "web/internal/curl_handles.h"
#include "web/internal/http_response.h"

namespace vorlane {

namespace {

// Parses the whole URL with libcurl, then copies out one part and lowers its ASCII letters, so a
// host of Example.COM comes back as example.com. Any failure to parse or to get the part yields an
// empty string.
std::string UrlPart(const std::string& url, CURLUPart part) {
  CurlUrl parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
  char* text = nullptr;
  if (curl_url_get(parsed.get(), part, &text, 0) != CURLUE_OK) return {};
  // Owns libcurl's allocated text only until it is copied into the std::string below.
  const CurlText owned(text);
  std::string value(owned.get());
  for (char& c : value) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return value;
}

// Walks the block line by line at each CRLF. The first line whose name matches "location:" in any
// case gives its value, with spaces and tabs trimmed at both ends: "Location:  /next \r\n" gives
// "/next".
std::string LocationValue(std::string_view block) {
  static constexpr std::string_view kName = "location:";
  while (!block.empty()) {
    const auto end = block.find("\r\n");
    std::string_view line = block.substr(0, end);
    block.remove_prefix(end == std::string_view::npos ? block.size() : end + 2);
    if (!StartsWithHeaderName(line, kName)) continue;
    line.remove_prefix(kName.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    return std::string(line);
  }
  return {};
}

}  // namespace

std::string RedirectTarget(const std::string& requestUrl, const std::string& headerBlock) {
  const std::string location = LocationValue(headerBlock);
  CurlUrl url(curl_url());
  if (location.empty() || !url ||
      curl_url_set(url.get(), CURLUPART_URL, requestUrl.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_URL, location.c_str(),
                   CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE | CURLU_ALLOW_SPACE) != CURLUE_OK) {
    return {};
  }
  char* text = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) return {};
  const CurlText owned(text);
  return owned.get();
}

bool IsFollowableRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A 303 turns any verb but HEAD into a body-less GET. A 301 or 302 does so only for POST.
// Otherwise the verb stays, and the body is kept only for 307 or 308, so HEAD after 303 stays HEAD
// without a body.
RedirectedVerb VerbAfterRedirect(long status, std::string_view verb) {
  if (status == 303 && verb != "HEAD") return {"GET", false};
  if ((status == 301 || status == 302) && verb == "POST") return {"GET", false};
  return {std::string(verb), status == 307 || status == 308};
}

std::string UrlScheme(const std::string& url) { return UrlPart(url, CURLUPART_SCHEME); }

std::string UrlHostName(const std::string& url) { return UrlPart(url, CURLUPART_HOST); }

}  // namespace vorlane
