// SPDX-License-Identifier: MIT
#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_types.h"
#include "web/internal/http_response.h"
#include "web/internal/http_settings.h"

// One exchange with one server over libcurl, and why it ended.
namespace vorlane {

// One exchange with one server (a redirect is the caller's next hop), on a new easy handle, over
// the connection the thread's last exchange with that server left open, or a new one.
struct HttpHop {
  std::string url;              // absolute http or https URL
  std::string verb;             // "GET", "POST" or "HEAD"
  const Bytes* body = nullptr;  // sent when not null; POST sends an empty one as Content-Length: 0
  std::vector<std::string> headerLines;  // as from CurlHeaderLines
  std::string agent;
  // "host:port" of an HTTP proxy, empty for one that cannot be reached; none: direct.
  std::optional<std::string> proxy;
  std::string proxyBypass;       // hosts that skip the proxy, separated by ','
  bool automaticCookies = true;  // the process's cookie store, or no cookie engine at all
  bool http10 = false;           // "HTTP/1.0" instead of "HTTP/1.1"
};

// Why a transfer ended as it did. The request routine shows every failure alike, as its empty
// values; this tells a stall from a refusal from an abort.
struct HttpTransferCause {
  CURLcode code = CURLE_OK;  // libcurl's result; CURLE_OK when the whole response came
  bool aborted = false;      // AbortAllTransfers ended the transfer or kept it from starting
};

struct HttpHopResult {
  HttpTransferCause cause;
  long status = 0;
  std::string redirectUrl;  // absolute target of a 3xx response's Location, else empty

  bool Completed() const { return cause.code == CURLE_OK; }
};

// Fills `response` with what arrives, also when the transfer fails part way.
HttpHopResult PerformHttpHop(const HttpHop& hop, const HttpSettings& settings,
                             HttpResponse& response);

}  // namespace vorlane
