// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/text_types.h"
#include "web/internal/http_settings.h"
#include "web/internal/http_transfer.h"

// The HTTP layer, in the steps the request routine takes:
// open (agent, proxy), connect (host, port), open a request (verb, object, flags), send (header
// block, body), read the body in chunks, query the raw header block of the final response, close.
// Closing is destroying; a request, connection or session keeps what it needs of the one it was
// made from, so they may be closed in any order.
//
// Inside: every request (and every redirect it follows) gets a new libcurl easy handle with its
// own options, header block, cookie mode and buffers; beneath the handles each thread keeps the
// connections its requests leave open, and the process reads the certificate store once and
// shares TLS sessions (connection_reuse.h); only http and https are ever fetched; certificates
// and host names are checked against the system's store; at most 10 redirects; a stalled server is
// given up after the time-outs of http_settings.h; a body is cut at the cap of http_settings.h;
// AbortAllTransfers ends every transfer at once. Requests of any number of threads run side by
// side.
namespace vorlane {

// Request flags, with the values the request routine's steps give them, so that it sets them
// exactly as its steps name them.
inline constexpr std::uint32_t kHttpFlagReload = 0x80000000u;     // this layer never caches
inline constexpr std::uint32_t kHttpFlagNeedFile = 0x00000010u;   // nothing to do without a cache
inline constexpr std::uint32_t kHttpFlagNoCookies = 0x00080000u;  // no automatic cookie store
inline constexpr std::uint32_t kHttpFlagNoAutoRedirect = 0x00200000u;
inline constexpr std::uint32_t kHttpFlagSecure = 0x00800000u;  // https
// An http request may be redirected to https; this layer always allows it.
inline constexpr std::uint32_t kHttpFlagIgnoreRedirectToHttps = 0x00004000u;

enum class HttpAccessType {
  kDirect = 1,  // no proxy at all (proxy settings of the environment are ignored too)
  kProxy = 3,   // the proxy list given at open
};

class HttpSession {
 public:
  // Fails for a proxy access type without a usable proxy.
  static std::optional<HttpSession> Open(const Text& agent, HttpAccessType access,
                                         const Text& proxyName = {}, const Text& proxyBypass = {});

 private:
  friend class HttpRequest;
  HttpSession() = default;

  std::string agent_;
  HttpProxyList proxies_;
  std::string bypass_;  // libcurl's form: hosts separated by ','
};

class HttpConnection {
 public:
  // Fails for an empty host or a port outside 0..65535; 0 means the scheme's default port. The
  // host is looked up only when a request is sent.
  static std::optional<HttpConnection> Connect(const HttpSession& session, const Text& host,
                                               int port);

 private:
  friend class HttpRequest;
  HttpConnection(HttpSession session, Text host, int port);

  HttpSession session_;
  Text host_;
  int port_;
};

class HttpRequest {
 public:
  // Verbs GET, POST and HEAD; versions "HTTP/1.1" (or empty) and "HTTP/1.0"; else it fails.
  static std::optional<HttpRequest> Open(const HttpConnection& connection, const Text& verb,
                                         const Text& objectName, const Text& version,
                                         std::uint32_t flags);

  // Sends the header block ("\r\n" between lines; a User-Agent line in it overrides the agent
  // given at open) and the optional body, and receives the whole response, following redirects
  // unless the request was opened with kHttpFlagNoAutoRedirect. False when no complete response
  // came; what did arrive can still be read and queried.
  bool Send(const Text& headerBlock, const std::uint8_t* optionalData, std::size_t optionalLength);

  // Why the last Send ended as it did; {CURLE_OK, false} when its response came whole.
  const HttpTransferCause& Cause() const { return cause_; }

  // Up to `size` bytes of the final response's body; 0 once it is all read or nothing came.
  std::uint32_t Read(std::uint8_t* buffer, std::uint32_t size);

  // How many body bytes the next reads can still deliver.
  std::size_t Available() const { return response_.Unread(); }

  // What the reads would still deliver, in one piece and without a copy; the reads then deliver
  // nothing more.
  Bytes TakeBody() { return response_.TakeUnread(); }

  // The final response's raw header block (status line and header lines, each ending in
  // "\r\n", then an empty line) followed by a zero byte, when it fits into `length` bytes; then
  // `length` becomes the block's size. Otherwise false, the buffer untouched, and `length` the
  // size needed. False as well when no complete block arrived.
  bool QueryRawHeaders(char* buffer, std::uint32_t& length) const;

 private:
  HttpRequest(const HttpConnection& connection, std::string verb, std::string url, bool http10,
              std::uint32_t flags);

  HttpSession session_;
  std::string verb_;
  std::string url_;
  bool http10_;
  std::uint32_t flags_;
  HttpResponse response_;
  HttpTransferCause cause_;
};

}  // namespace vorlane
