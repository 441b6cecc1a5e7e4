// SPDX-License-Identifier: MIT
#include "web/web_request.h"

#include <array>

#include "web/internal/cookies.h"
#include "web/internal/http_layer.h"
#include "web/internal/text_ops.h"
#include "web/internal/url_parts.h"

namespace vorlane {

// Builds one HTTP request from the caller's arguments and runs it through the HTTP layer's
// session, connection and request. These must open in that order and are released in reverse once
// the body and raw headers are read. Methods outside 0 to 2 become 0 here, and the other pure
// steps pick the verb, agent, proxy name, flags, header block and body. Any failed open returns an
// empty body with every output untouched. Once a request is open, the outputs are always written,
// even after a failed send.
int RequestMethod(int method) { return method < 0 || method > 2 ? 0 : method; }

const char* RequestVerb(int method) {
  static constexpr const char* kVerbs[] = {"GET", "POST", "HEAD"};
  return kVerbs[RequestMethod(method)];
}

bool IsSecureUrl(const Text& url) { return ToLowerAscii(TextLeft(url, 5)) == "https"; }

Text RequestAgent(const Text& extraHeaders) {
  // The search ignores letter case. When the text from User-Agent: to CRLF trims to empty,
  // HeaderValue of the whole block is used, so "Accept: text/html\r\nUser-Agent: Last/1.0" gives
  // "text/html\r\nUser-Agent: Last/1.0".
  if (FindText(extraHeaders, "User-Agent:", 0, true) == -1) return kDefaultAgent;
  const Text agent = TrimSpaces(TextBetween(extraHeaders, "User-Agent:", "\r\n"));
  return agent.empty() ? HeaderValue(extraHeaders) : agent;
}

Text RequestProxyName(const Text& proxy, bool secure) { return secure ? proxy : "http=" + proxy; }

std::uint32_t RequestFlags(bool cookiesSupplied, bool noRedirect, bool secure) {
  // Reload and NeedFile are always set. Supplied cookies turn off the layer's cookie handling,
  // since WebRequest merges them itself. A plain http URL ignores redirects to https.
  std::uint32_t flags = kHttpFlagReload | kHttpFlagNeedFile;
  if (cookiesSupplied) flags |= kHttpFlagNoCookies;
  if (noRedirect) flags |= kHttpFlagNoAutoRedirect;
  flags |= secure ? kHttpFlagSecure : kHttpFlagIgnoreRedirectToHttps;
  return flags;
}

Text RefererValue(const Text& url) {
  Text value;
  value.reserve(url.size());
  for (const char c : url) {
    if (c == '\r') {
      value += "%0D";
    } else if (c == '\n') {
      value += "%0A";
    } else {
      value.push_back(c);
    }
  }
  return value;
}

// Each default is appended only when its name appears nowhere in the block, so a name inside
// another line's value also suppresses it.
Text RequestHeaderBlock(const Text& extraHeaders, const Text& url, const Text& cookies) {
  Text block = extraHeaders;
  if (block.empty()) {
    block = "Accept: */*";
  } else if (FindText(block, "Accept:") == -1) {
    block += "\r\nAccept: */*";
  }
  if (FindText(block, "Referer:") == -1) block += "\r\nReferer: " + RefererValue(url);
  if (FindText(block, "Accept-Language:") == -1) block += "\r\nAccept-Language: zh-cn";
  if (FindText(block, "Content-Type:") == -1) {
    block += "\r\nContent-Type: application/x-www-form-urlencoded";
  }
  if (!cookies.empty()) block += "\r\nCookie: " + cookies;
  return block;
}

Bytes RequestBody(const Text& postText, const Bytes& postBytes) {
  return postBytes.empty() ? BytesFromText(postText) : postBytes;
}

namespace {

constexpr std::uint32_t kHeaderBufferSize = 5000;

// The buffer starts as 5000 spaces; a query that fails (nothing arrived, or a block that does
// not fit) leaves it so.
Text QueryHeaderText(const HttpRequest& request) {
  std::array<char, kHeaderBufferSize> buffer;
  std::uint32_t length = kHeaderBufferSize;
  // length goes in as the buffer size. On failure the buffer is replaced by 5000 spaces, the value
  // the tests expect for both no response and an oversized block.
  if (!request.QueryRawHeaders(buffer.data(), length)) return Text(kHeaderBufferSize, ' ');
  // The block as the buffer holds it, up to its terminator (or a zero byte inside it).
  const Text headers = TextFromBytes(reinterpret_cast<const std::uint8_t*>(buffer.data()), length);
  // The replace ignores case, so every Set-Cookie name comes out in this one spelling before
  // CookiesFromHeaders looks for it.
  return ReplaceText(headers, "Set-Cookie", "Set-Cookie", true);
}

std::optional<HttpSession> OpenSession(const Text& extraHeaders, const Text& proxy, bool secure) {
  const Text agent = RequestAgent(extraHeaders);
  if (proxy.empty()) return HttpSession::Open(agent, HttpAccessType::kDirect);
  return HttpSession::Open(agent, HttpAccessType::kProxy, RequestProxyName(proxy, secure), Text());
}

void WriteCookieOutputs(const Text& headers, Text* cookies, Text* returnedCookies) {
  Text newCookies = CookiesFromHeaders(headers);
  // Only this response's cookies go to returnedCookies, while the supplied list is merged in
  // place.
  if (cookies != nullptr) MergeCookies(*cookies, newCookies);
  if (returnedCookies != nullptr) *returnedCookies = newCookies;
}

}  // namespace

Bytes WebRequest(const Text& url, int method, const Text& postText, Text* cookies,
                 Text* returnedCookies, const Text& extraHeaders, Text* returnedHeaders,
                 bool noRedirect, const Bytes& postBytes, const Text& proxy) {
  method = RequestMethod(method);
  const bool secure = IsSecureUrl(url);
  std::optional<HttpSession> session = OpenSession(extraHeaders, proxy, secure);
  if (!session) return {};
  std::optional<HttpConnection> connection =
      HttpConnection::Connect(*session, UrlHost(url), UrlPort(url));
  if (!connection) return {};
  std::optional<HttpRequest> request =
      HttpRequest::Open(*connection, RequestVerb(method), UrlPath(url), "HTTP/1.1",
                        RequestFlags(cookies != nullptr, noRedirect, secure));
  if (!request) return {};

  const Text headerBlock = RequestHeaderBlock(extraHeaders, url, cookies ? *cookies : Text());
  // GET never sends a body, whatever was passed.
  const Bytes body = method == 0 ? Bytes() : RequestBody(postText, postBytes);
  // A failed send is not looked at: it shows as an empty body and an unfilled header buffer.
  request->Send(headerBlock, body.empty() ? nullptr : body.data(), body.size());
  // The layer has the whole body by now: reading it 1024 bytes at a time and appending each
  // chunk gives exactly these bytes, but would hold the page twice.
  Bytes result = request->TakeBody();
  const Text headers = QueryHeaderText(*request);

  request.reset();
  connection.reset();
  session.reset();

  if (returnedHeaders != nullptr) *returnedHeaders = headers;
  WriteCookieOutputs(headers, cookies, returnedCookies);
  return result;
}

}  // namespace vorlane
