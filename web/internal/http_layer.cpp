// SPDX-License-Identifier: MIT
#include "web/internal/http_layer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

#include "web/http_lifecycle.h"
#include "web/internal/curl_handles.h"
#include "web/internal/http_redirect.h"
#include "web/internal/http_settings.h"
#include "web/internal/http_transfer.h"

namespace vorlane {

namespace {

// A worker asks for the same host again and again: the last host found valid on this thread is
// not parsed again (a parse is a few allocations per request).
bool IsValidHost(const Text& host) {
  thread_local Text lastValidHost;
  if (!host.empty() && host == lastValidHost) return true;
  CurlUrl url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK) return false;
  lastValidHost = host;
  return true;
}

// A request line must stay one line of visible ASCII: control bytes, spaces and bytes from 0x7F
// up are percent-encoded. The fragment is the client's own and is not sent.
std::string EncodedObject(const Text& objectName) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::string_view object = std::string_view(objectName).substr(0, objectName.find('#'));
  std::string encoded = object.empty() || object.front() != '/' ? "/" : "";
  for (const char c : object) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F) {
      encoded.push_back(c);
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[byte >> 4]);
      encoded.push_back(kHex[byte & 0x0F]);
    }
  }
  return encoded;
}

// Empty when the host is not one a URL can hold; the send then fails, as a failed lookup would.
std::string RequestUrl(const Text& host, int port, bool secure, const Text& objectName) {
  if (!IsValidHost(host)) return {};
  std::string url = secure ? "https://" : "http://";
  url += host;
  if (port != 0) {
    url += ':';
    url += std::to_string(port);
  }
  url += EncodedObject(objectName);
  return url;
}

std::string CurlBypassList(const Text& bypass) {
  std::string list = bypass;
  std::replace_if(
      list.begin(), list.end(), [](char c) { return c == ';' || c == ' '; }, ',');
  return list;
}

bool IsHttpScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

// A hop's URL is one that RequestUrl made or that libcurl's parser made absolute (a redirect's
// target), so an http or https one starts with its scheme in lower case; anything else is parsed.
std::string HopScheme(const std::string& url) {
  if (url.starts_with("http://")) return "http";
  if (url.starts_with("https://")) return "https";
  return UrlScheme(url);
}

}  // namespace

std::optional<HttpSession> HttpSession::Open(const Text& agent, HttpAccessType access,
                                             const Text& proxyName, const Text& proxyBypass) {
  HttpGlobalInit();
  HttpSession session;
  session.agent_ = SingleLineValue(agent);
  if (access == HttpAccessType::kProxy) {
    session.proxies_ = HttpProxyList::Parse(proxyName);
    if (session.proxies_.Empty()) return std::nullopt;
    session.bypass_ = CurlBypassList(proxyBypass);
  }
  return session;
}

HttpConnection::HttpConnection(HttpSession session, Text host, int port)
    : session_(std::move(session)), host_(std::move(host)), port_(port) {}

std::optional<HttpConnection> HttpConnection::Connect(const HttpSession& session, const Text& host,
                                                      int port) {
  if (host.empty() || port < 0 || port > 65535) return std::nullopt;
  return HttpConnection(session, host, port);
}

HttpRequest::HttpRequest(const HttpConnection& connection, std::string verb, std::string url,
                         bool http10, std::uint32_t flags)
    : session_(connection.session_),
      verb_(std::move(verb)),
      url_(std::move(url)),
      http10_(http10),
      flags_(flags),
      response_(kHttpMaxBodyBytes) {}

std::optional<HttpRequest> HttpRequest::Open(const HttpConnection& connection, const Text& verb,
                                             const Text& objectName, const Text& version,
                                             std::uint32_t flags) {
  if (verb != "GET" && verb != "POST" && verb != "HEAD") return std::nullopt;
  if (!version.empty() && version != "HTTP/1.1" && version != "HTTP/1.0") return std::nullopt;
  const bool secure = (flags & kHttpFlagSecure) != 0;
  return HttpRequest(connection, verb,
                     RequestUrl(connection.host_, connection.port_, secure, objectName),
                     version == "HTTP/1.0", flags);
}

bool HttpRequest::Send(const Text& headerBlock, const std::uint8_t* optionalData,
                       std::size_t optionalLength) {
  const HttpSettings settings = CurrentHttpSettings();
  cause_ = {};
  const Bytes body(optionalData,
                   optionalData == nullptr ? optionalData : optionalData + optionalLength);
  HttpHop hop;
  hop.url = url_;
  hop.verb = verb_;
  hop.body = verb_ == "POST" || !body.empty() ? &body : nullptr;
  hop.headerLines = CurlHeaderLines(headerBlock);
  hop.agent = session_.agent_;
  hop.proxyBypass = session_.bypass_;
  hop.automaticCookies = (flags_ & kHttpFlagNoCookies) == 0;
  hop.http10 = http10_;
  const bool followRedirects = (flags_ & kHttpFlagNoAutoRedirect) == 0;
  // Redirects are followed here rather than inside libcurl, so that each hop picks its proxy
  // by its own scheme: a proxy for http only must not carry an https hop.
  for (int redirects = 0;; ++redirects) {
    // Each hop's response replaces the one before: only the final response is read. A failed
    // send leaves an empty one.
    response_ = HttpResponse(settings.maxBodyBytes);
    if (hop.url.empty()) {  // the host is not one a URL can hold
      cause_.code = CURLE_URL_MALFORMAT;
      return false;
    }
    hop.proxy = session_.proxies_.For(HopScheme(hop.url));
    const HttpHopResult result = PerformHttpHop(hop, settings, response_);
    cause_ = result.cause;
    if (!result.Completed()) return false;
    if (!followRedirects || redirects == kHttpMaxRedirects ||
        !IsFollowableRedirect(result.status) || !IsHttpScheme(HopScheme(result.redirectUrl))) {
      return true;  // this response is the final one
    }
    const RedirectedVerb next = VerbAfterRedirect(result.status, hop.verb);
    hop.verb = next.verb;
    if (!next.keepsBody) hop.body = nullptr;
    if (UrlHostName(result.redirectUrl) != UrlHostName(hop.url)) {
      hop.headerLines = WithoutCredentialLines(hop.headerLines);
    }
    hop.url = result.redirectUrl;
  }
}

std::uint32_t HttpRequest::Read(std::uint8_t* buffer, std::uint32_t size) {
  if (buffer == nullptr) return 0;
  return response_.Read(buffer, size);
}

bool HttpRequest::QueryRawHeaders(char* buffer, std::uint32_t& length) const {
  if (!response_.HeadComplete()) return false;
  const std::string& block = response_.HeaderBlock();
  if (buffer == nullptr || block.size() + 1 > length) {
    length = static_cast<std::uint32_t>(std::min<std::size_t>(block.size() + 1, UINT32_MAX));
    return false;
  }
  std::memcpy(buffer, block.data(), block.size());
  buffer[block.size()] = '\0';
  length = static_cast<std::uint32_t>(block.size());
  return true;
}

}  // namespace vorlane
