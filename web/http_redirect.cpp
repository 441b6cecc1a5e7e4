// SPDX-License-Identifier: MIT
#include "http_redirect.h"

#include <curl/curl.h>

#include "curl_handles.h"

namespace vorlane {

namespace {

// Parses the URL with libcurl's URL API and returns the asked part in lower case; empty when no
// handle can be made, the URL does not parse, or the part is absent (a URL without a host).
std::string UrlPart(const std::string& url, CURLUPart part) {
  CurlUrl parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
  char* text = nullptr;
  if (curl_url_get(parsed.get(), part, &text, 0) != CURLUE_OK) return {};
  const CurlText owned(text);
  std::string value(owned.get());
  for (char& c : value) {
    // ASCII-only lowering, whatever the locale: "HTTPS" becomes "https", and bytes outside A to Z
    // stay as they are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return value;
}

}  // namespace

// 300, 304 and 305 are not followed.
bool IsFollowableRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

RedirectedVerb VerbAfterRedirect(long status, std::string_view verb) {
  // 303 turns every verb but HEAD into GET; 301 and 302 turn only POST into GET, so PUT under 302
  // stays PUT with false; only 307 and 308 give true.
  if (status == 303 && verb != "HEAD") return {"GET", false};
  if ((status == 301 || status == 302) && verb == "POST") return {"GET", false};
  return {std::string(verb), status == 307 || status == 308};
}

std::string UrlScheme(const std::string& url) { return UrlPart(url, CURLUPART_SCHEME); }

std::string UrlHostName(const std::string& url) { return UrlPart(url, CURLUPART_HOST); }

}  // namespace vorlane
