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
#include "web/http_settings.h"

// One exchange with one server over libcurl: the request's header lines going out, the response
// coming in, and why the transfer ended.
namespace vorlane {

// The lines of a request header block ("\r\n" between lines) in the form libcurl sends as
// written: a line with nothing after its colon becomes "Name;" (libcurl would drop "Name:"),
// stray CR and LF bytes inside a line are removed so that no line can smuggle in another, and
// empty lines are skipped (one would end the head early). Last comes "Expect:", which keeps
// libcurl from adding "Expect: 100-continue" to bodies of its own accord.
std::vector<std::string> CurlHeaderLines(const Text& headerBlock);

// The lines without Cookie and Authorization, for a redirect to another host.
std::vector<std::string> WithoutCredentialLines(const std::vector<std::string>& lines);

// The agent as a header value: cut at the first CR or LF.
std::string SingleLineValue(const Text& value);

// The final response of a request as libcurl hands it over: the raw header block and the body,
// which is read out in chunks.
class HttpResponse {
 public:
  explicit HttpResponse(std::size_t maxBodyBytes);

  // One header line with its line end, from libcurl's header callback. A status line starts a
  // new block, so that only the last response's block stays (after "100 Continue" or a proxy's
  // answer to CONNECT); lines after the empty line (trailers) are not part of it. Every line is
  // kept with "\r\n", also when the server ended it with a bare line feed.
  // Returns false to end the transfer once the head is complete, when told to stop there.
  bool AddHeaderLine(std::string_view line);

  // libcurl cannot send a body with HEAD and also know that no body comes back: such a request
  // goes out as a custom verb, and the transfer ends here as soon as the final head is in.
  void StopAfterHead() { stopAfterHead_ = true; }
  bool StoppedAfterHead() const { return stopAfterHead_ && HeadComplete(); }

  // Keeps body bytes up to the cap; false when some had to be dropped. `expectedSize` is the
  // announced length, if any: room for it (within reason) is made at once.
  bool AddBody(std::string_view bytes, std::size_t expectedSize = 0);

  // True once the block ran from a status line to its empty line.
  bool HeadComplete() const { return headComplete_ && !headOverflow_; }
  const std::string& HeaderBlock() const { return headerBlock_; }

  // Up to `size` bytes of the body not read yet; 0 at its end.
  std::uint32_t Read(std::uint8_t* buffer, std::uint32_t size);
  std::size_t Unread() const { return body_.size() - readOffset_; }

 private:
  std::size_t maxBodyBytes_;
  std::string headerBlock_;
  bool headComplete_ = false;
  bool headOverflow_ = false;
  bool stopAfterHead_ = false;
  std::string body_;
  std::size_t readOffset_ = 0;
};

// One exchange with one server (a redirect is the caller's next hop), on a new easy handle and a
// new connection that is closed afterwards.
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
