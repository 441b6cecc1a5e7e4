// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "web/http_response.h"
#include "web/http_settings.h"
#include "common/text_types.h"

namespace vorlane {

// One exchange with one server (a redirect is the caller's next hop), on a new easy handle and a
// new connection that is closed afterwards.
struct HttpHop {
  std::string url;              // absolute http or https URL
  std::string verb;             // "GET", "POST" or "HEAD"
  const Bytes* body = nullptr;  // sent when not null; POST sends an empty one as Content-Length: 0
  std::vector<std::string> headerLines;  // as from CurlHeaderLines
  std::string agent;
  std::optional<std::string> proxy;  // "host:port" of an HTTP proxy; none: direct
  std::string proxyBypass;           // hosts that skip the proxy, separated by ','
  bool automaticCookies = true;      // the process's cookie store, or no cookie engine at all
  bool http10 = false;               // "HTTP/1.0" instead of "HTTP/1.1"
};

struct HttpHopResult {
  bool completed = false;  // the exchange ran to its end without an error
  long status = 0;
  std::string redirectUrl;  // absolute target of a 3xx response's Location, else empty
};

// Fills `response` with what arrives, also when the transfer fails part way.
HttpHopResult PerformHttpHop(const HttpHop& hop, const HttpSettings& settings,
                             HttpResponse& response);

}  // namespace vorlane
