// SPDX-License-Identifier: MIT
// What the request routine and its HTTP layer make of the bytes a server sends, without a
// network: the exchange with the server is the stand-in (http_hop_stand_in.h), which answers each
// hop with a response chosen by the fuzzer. The address, the extra headers, the cookies, the
// proxy setting and the verb are the fuzzer's too. Checked: the raw header block and its
// 5000-byte rule, the Set-Cookie rewrite and the cookies taken from it, the body, the redirect
// hops (their targets, verbs and headers) and the proxy each hop goes through.
// Input: settings (counted), address, extra headers, cookie string, proxy, post text, then one
// response per hop, zero-separated.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/http_hop_stand_in.h"
#include "fuzz/text_model.h"
#include "fuzz/web_model.h"
#include "web/internal/http_redirect.h"
#include "web/web_request.h"

namespace vorlane::fuzz {
namespace {

constexpr std::size_t kHeaderBuffer = 5000;
constexpr std::size_t kMaxHops = 11;  // the first request and at most 10 redirects
// The plain merge compares every pair with every other; beyond this many it takes too long.
constexpr std::size_t kMaxModelPairs = 300;

std::string Lower(std::string text) {
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return text;
}

std::string SchemeOf(const std::string& url) {
  const std::string lower = Lower(url.substr(0, 8));
  if (lower.rfind("http://", 0) == 0) return "http";
  if (lower.rfind("https://", 0) == 0) return "https";
  return {};
}

// Whether the proxy list the session is opened with has an entry for this scheme: "host:port"
// for every scheme, "scheme=host:port" for one.
bool ListNamesProxyFor(const std::string& list, const std::string& scheme) {
  std::size_t at = 0;
  while (at <= list.size()) {
    const std::size_t end = std::min(list.find_first_of(" ;", at), list.size());
    const std::string entry = list.substr(at, end - at);
    at = end + 1;
    if (entry.empty()) continue;
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos || Lower(entry.substr(0, equals)) == scheme) return true;
  }
  return false;
}

bool IsCredentialLine(const std::string& line) {
  const std::string lower = Lower(line);
  for (const std::string name : {"cookie", "authorization"}) {
    if (lower.rfind(name, 0) == 0 && lower.size() > name.size() &&
        (lower[name.size()] == ':' || lower[name.size()] == ';')) {
      return true;
    }
  }
  return false;
}

std::vector<StandInResponse> MakeResponses(FuzzFields& fields, Dials& dials) {
  std::vector<StandInResponse> responses;
  while (!fields.Done() && responses.size() < kMaxHops) {
    StandInResponse response;
    response.bytes = fields.Next();
    // A padding line, repeated: header blocks around the 5000-byte buffer and far beyond it.
    const std::size_t padding = dials.Byte() < 192 ? 0 : dials.Word() % 6000;
    const std::size_t lines = std::min<std::size_t>(dials.Repeats(), 256);
    const std::size_t lineEnd = response.bytes.find('\n');
    if (padding > 0 && lineEnd != std::string::npos) {
      std::string pad;
      for (std::size_t i = 0; i < lines; ++i) pad += "X-Pad: " + std::string(padding, 'p') + "\r\n";
      response.bytes.insert(lineEnd + 1, pad);
    }
    response.completes = dials.Byte() % 8 != 0;
    response.chunk = 1 + dials.Word();
    response.announcedLength = dials.Flag() ? dials.Word() : 0;
    responses.push_back(std::move(response));
  }
  return responses;
}

void CheckHops(const std::string& url, const Text& proxy, bool noRedirect) {
  const std::vector<RecordedHop>& hops = RecordedHops();
  FUZZ_CHECK(hops.size() <= (noRedirect ? 1 : kMaxHops));
  const bool secure = Lower(url.substr(0, 5)) == "https";
  const std::string proxyList = secure ? proxy : "http=" + proxy;
  bool sameHostSoFar = true;
  for (std::size_t i = 0; i < hops.size(); ++i) {
    const RecordedHop& hop = hops[i];
    const std::string scheme = SchemeOf(hop.url);
    FUZZ_CHECK(!scheme.empty() || !hop.sent);
    FUZZ_CHECK(hop.verb == "GET" || hop.verb == "POST" || hop.verb == "HEAD");
    FUZZ_CHECK(hop.agent.find_first_of("\r\n") == std::string::npos);
    FUZZ_CHECK(!hop.headerLines.empty() && hop.headerLines.back() == "Expect:");
    for (const std::string& line : hop.headerLines) {
      FUZZ_CHECK(!line.empty() && line.find_first_of("\r\n") == std::string::npos);
      if (IsCredentialLine(line)) FUZZ_CHECK(sameHostSoFar);
    }
    // A proxy the caller named for this scheme is used, or the request fails: never direct,
    // which is what no proxy or an empty one means to libcurl (any other text that names no
    // usable proxy makes the transfer fail).
    if (hop.sent && !proxy.empty() && ListNamesProxyFor(proxyList, scheme)) {
      FUZZ_CHECK(hop.proxy.has_value() && !hop.proxy->empty());
    }
    if (i + 1 < hops.size()) {
      // Only a redirect to http or https leads to another hop.
      FUZZ_CHECK(hop.status == 301 || hop.status == 302 || hop.status == 303 || hop.status == 307 ||
                 hop.status == 308);
      FUZZ_CHECK(hops[i + 1].url == hop.redirectUrl);
      sameHostSoFar =
          sameHostSoFar && Lower(UrlHostName(hop.redirectUrl)) == Lower(UrlHostName(hops[0].url));
    }
  }
}

// The header text the caller gets: the final response's block when it fits the 5000-byte buffer
// with its terminating zero, else the buffer's spaces; "Set-Cookie" in any case written so.
Text ExpectedHeaders() {
  const std::vector<RecordedHop>& hops = RecordedHops();
  if (hops.empty() || !hops.back().headComplete ||
      hops.back().headerBlock.size() + 1 > kHeaderBuffer) {
    return Text(kHeaderBuffer, ' ');
  }
  const Text block =
      TextFromBytes(reinterpret_cast<const std::uint8_t*>(hops.back().headerBlock.data()),
                    hops.back().headerBlock.size());
  return model::ReplaceText(block, "Set-Cookie", "Set-Cookie", true);
}

}  // namespace
}  // namespace vorlane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlane;
  using namespace vorlane::fuzz;
  static const bool linked = (CheckStandInIsLinked(), true);
  (void)linked;

  FuzzFields fields(data, size);
  Dials dials(fields.NextCounted());
  const Text url = fields.Next();
  const Text extraHeaders = fields.Next();
  const Text cookiesBefore = fields.Next();
  const Text proxy = fields.Next();
  const Text postText = fields.Next();
  const int method = dials.Small();
  const bool cookiesSupplied = dials.Flag();
  const bool noRedirect = dials.Flag();
  Bytes postBytes;
  if (dials.Flag()) postBytes = Bytes(postText.begin(), postText.end()), postBytes.push_back(0);
  SetStandInResponses(MakeResponses(fields, dials));

  Text cookies = cookiesBefore;
  Text returnedCookies = "untouched";
  Text returnedHeaders = "untouched";
  const Bytes body =
      WebRequest(url, method, postText, cookiesSupplied ? &cookies : nullptr, &returnedCookies,
                 extraHeaders, &returnedHeaders, noRedirect, postBytes, proxy);
  CheckHops(url, proxy, noRedirect);
  const std::vector<RecordedHop>& hops = RecordedHops();
  if (returnedHeaders == "untouched") {
    // No request could be opened: nothing was sent and no output was written.
    FUZZ_CHECK(hops.empty() && body.empty() && returnedCookies == "untouched");
    FUZZ_CHECK(cookies == cookiesBefore);
    return 0;
  }
  FUZZ_CHECK(body == (hops.empty() ? Bytes() : BytesFromText(hops.back().body)));
  FUZZ_CHECK(returnedHeaders == ExpectedHeaders());
  const Text fromHeaders = model::CookiesFromHeaders(returnedHeaders);
  const std::size_t pairs =
      model::SplitText(cookiesBefore, ";").size() + model::SplitText(fromHeaders, ";").size();
  if (cookiesSupplied && pairs <= kMaxModelPairs) {
    Text merged = cookiesBefore;
    Text fresh = fromHeaders;
    model::MergeCookies(merged, fresh);
    FUZZ_CHECK(cookies == merged);
  }
  // With cookies supplied the merge writes the new ones back without spaces.
  FUZZ_CHECK(returnedCookies == (cookiesSupplied ? model::RemoveSpaces(fromHeaders) : fromHeaders));
  return 0;
}
