// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "common/text_types.h"
#include "testsupport/far_site.h"
#include "testsupport/temporary_folder.h"
#include "testsupport/test_http_server.h"
#include "web/http_lifecycle.h"
#include "web/internal/http_layer.h"
#include "web/internal/http_settings.h"
#include "web/internal/url_parts.h"
#include "web/web_request.h"

namespace vorlane::test {

// A body as text, zero bytes and all.
inline std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The automatic cookie store lasts as long as the process and cookies ignore ports, so every
// test that sets cookies keeps them under a path no other test uses.
inline std::string UniqueCookiePath() {
  static std::atomic<int> next{0};
  return "/jar" + std::to_string(++next);
}

// Makes the far site's names resolve and its certificate trusted, for as long as `settings` lives.
inline void UseFarSite(ScopedHttpSettings& settings, const FarSite& site) {
  settings.TrustCaFile(site.CaFile());
  for (const int port : site.Ports())
    settings.Resolve(std::string(FarSite::kHost), port, "127.0.0.1");
}

// What a GET through the HTTP layer itself gave: WebRequest shows every failure alike, as its
// empty values, where the layer keeps the cause.
struct LayerFetch {
  bool sent = false;  // Send reported a whole response
  HttpTransferCause cause;
  std::string body;
};

// A GET of `url` made with the layer's steps as WebRequest makes it, directly or through the
// proxy list; the cause is CURLE_FAILED_INIT when a step before the send fails.
inline LayerFetch FetchThroughLayer(const Text& url, const Text& proxyList = {}) {
  LayerFetch fetch;
  fetch.cause.code = CURLE_FAILED_INIT;
  const auto session = proxyList.empty()
                           ? HttpSession::Open(kDefaultAgent, HttpAccessType::kDirect)
                           : HttpSession::Open(kDefaultAgent, HttpAccessType::kProxy, proxyList);
  if (!session) return fetch;
  const auto connection = HttpConnection::Connect(*session, UrlHost(url), UrlPort(url));
  if (!connection) return fetch;
  auto request = HttpRequest::Open(*connection, "GET", UrlPath(url), "HTTP/1.1",
                                   IsSecureUrl(url) ? kHttpFlagSecure : 0);
  if (!request) return fetch;
  fetch.sent = request->Send("Accept: */*", nullptr, 0);
  fetch.cause = request->Cause();
  std::uint8_t chunk[1024];
  while (const std::uint32_t delivered = request->Read(chunk, sizeof chunk)) {
    fetch.body.append(reinterpret_cast<const char*>(chunk), delivered);
  }
  return fetch;
}

}  // namespace vorlane::test
