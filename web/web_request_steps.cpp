// SPDX-License-Identifier: MIT
#include "web/web_request_steps.h"

#include "web/http_layer.h"
#include "web/text_ops.h"

namespace vorlane {

// Holds the pure steps of building a request: the verb from a method number, with values outside 0
// to 2 becoming GET, https detection by the first five bytes, and the agent from a User-Agent
// line. It also names the proxy, sets the layer flags, fills in default header lines and chooses
// the body bytes. None of them touches the network, so each can be run on its own. Defaults go in
// the fixed order Accept, Referer, Accept-Language, Content-Type, each only when its name is
// absent, then a Cookie line for non-empty cookies.
int RequestMethod(int method) { return method < 0 || method > 2 ? 0 : method; }

const char* RequestVerb(int method) {
  static constexpr const char* kVerbs[] = {"GET", "POST", "HEAD"};
  return kVerbs[RequestMethod(method)];
}

bool IsSecureUrl(const Text& url) { return ToLowerAscii(TextLeft(url, 5)) == "https"; }

Text RequestAgent(const Text& extraHeaders) {
  if (FindText(extraHeaders, "User-Agent:", 0, true) == -1) return kDefaultAgent;
  const Text agent = TrimSpaces(TextBetween(extraHeaders, "User-Agent:", "\r\n"));
  return agent.empty() ? HeaderValue(extraHeaders) : agent;
}

Text RequestProxyName(const Text& proxy, bool secure) { return secure ? proxy : "http=" + proxy; }

std::uint32_t RequestFlags(bool cookiesSupplied, bool noRedirect, bool secure) {
  std::uint32_t flags = kHttpFlagReload | kHttpFlagNeedFile;
  if (cookiesSupplied) flags |= kHttpFlagNoCookies;
  if (noRedirect) flags |= kHttpFlagNoAutoRedirect;
  flags |= secure ? kHttpFlagSecure : kHttpFlagIgnoreRedirectToHttps;
  return flags;
}

Text RequestHeaderBlock(const Text& extraHeaders, const Text& url, const Text& cookies) {
  Text block = extraHeaders;
  if (block.empty()) {
    block = "Accept: */*";
  } else if (FindText(block, "Accept:") == -1) {
    block += "\r\nAccept: */*";
  }
  if (FindText(block, "Referer:") == -1) block += "\r\nReferer: " + url;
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

}  // namespace vorlane
