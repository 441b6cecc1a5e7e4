// SPDX-License-Identifier: MIT
#include "fuzz/http_hop_stand_in.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <type_traits>

#include "fuzz/fuzz_check.h"
#include "web/internal/http_redirect.h"
#include "web/web_request.h"

// Replacing the layer's exchange only works while this definition has the declaration's exact
// type; another overload would leave the real one in use.
static_assert(
    std::is_same_v<decltype(&vorlane::PerformHttpHop),
                   vorlane::HttpHopResult (*)(const vorlane::HttpHop&, const vorlane::HttpSettings&,
                                              vorlane::HttpResponse&)>);

namespace vorlane::fuzz {
namespace {

std::vector<StandInResponse> responses;
std::vector<RecordedHop> hops;

// The status code of the status line that starts `block`, as libcurl reads it.
long StatusOf(std::string_view line) {
  const auto space = line.find(' ');
  if (space == std::string_view::npos || line.size() < space + 4) return 0;
  long status = 0;
  for (std::size_t i = space + 1; i < space + 4; ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    status = status * 10 + (line[i] - '0');
  }
  return status;
}

// Whether the whole response came, in whichever form the layer's result keeps it: a flag, or
// libcurl's result code.
template <typename Result>
void SetCompleted(Result& result, bool completed) {
  if constexpr (requires { result.completed; }) {
    result.completed = completed;
  } else {
    result.cause.code = completed ? CURLE_OK : CURLE_RECV_ERROR;
  }
}

bool IsEmptyLine(std::string_view line) { return line == "\r\n" || line == "\n"; }

// Hands the head(s) to the response, line by line; returns where the body starts, or npos when
// the layer ended the transfer.
std::size_t HandOverHeads(std::string_view bytes, HttpResponse& response, long& status) {
  std::size_t at = 0;
  bool inHead = true;
  while (inHead && at < bytes.size()) {
    const std::size_t end = bytes.find('\n', at);
    const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    const std::string_view line = bytes.substr(at, next - at);
    if (line.substr(0, 5) == "HTTP/") status = StatusOf(line);
    at = next;
    if (!response.AddHeaderLine(line)) return std::string_view::npos;
    // After an interim answer's head another head follows; after the final one, the body.
    if (IsEmptyLine(line)) {
      inHead = status >= 100 && status < 200 && bytes.substr(at, 5) == "HTTP/";
    }
  }
  return at;
}

}  // namespace

void SetStandInResponses(std::vector<StandInResponse> next) {
  responses = std::move(next);
  hops.clear();
}

const std::vector<RecordedHop>& RecordedHops() { return hops; }

void CheckStandInIsLinked() {
  SetStandInResponses({{"HTTP/1.1 204 No Content\r\n\r\n"}});
  WebRequest("http://127.0.0.1:9/");
  if (hops.size() != 1) {
    std::fprintf(stderr, "the HTTP exchange is not the fuzz stand-in: refusing to run\n");
    std::abort();
  }
}

}  // namespace vorlane::fuzz

namespace vorlane {

HttpHopResult PerformHttpHop(const HttpHop& hop, const HttpSettings& /*settings*/,
                             HttpResponse& response) {
  using namespace vorlane::fuzz;
  RecordedHop record;
  record.url = hop.url;
  record.verb = hop.verb;
  record.withBody = hop.body != nullptr;
  record.headerLines = hop.headerLines;
  record.agent = hop.agent;
  record.proxy = hop.proxy;
  // libcurl refuses an address its URL parser cannot read: nothing is sent.
  if (UrlScheme(hop.url).empty() || (hop.proxy && hop.proxy->empty())) {
    hops.push_back(std::move(record));
    HttpHopResult refused;
    SetCompleted(refused, false);
    return refused;
  }
  record.sent = true;

  HttpHopResult result;
  SetCompleted(result, false);
  const StandInResponse& answer = responses.empty()
                                      ? StandInResponse{}
                                      : responses[std::min(hops.size(), responses.size() - 1)];
  const std::string_view bytes = answer.bytes;
  // A HEAD with a body goes out as a custom verb whose transfer ends with the head.
  if (hop.verb == "HEAD" && hop.body != nullptr && !hop.body->empty()) response.StopAfterHead();
  if (bytes.substr(0, 5) == "HTTP/") {
    const std::size_t bodyStart = HandOverHeads(bytes, response, result.status);
    // A plain HEAD asks for no body, and none is read.
    const bool noBody = hop.verb == "HEAD" && (hop.body == nullptr || hop.body->empty());
    const std::size_t step = std::max<std::size_t>(answer.chunk, 1);
    bool bodyTaken = true;
    if (bodyStart != std::string_view::npos) {
      for (std::size_t at = bodyStart; at < bytes.size() && bodyTaken && !noBody; at += step) {
        const std::string_view chunk = bytes.substr(at, step);
        record.body.append(chunk);
        bodyTaken = response.AddBody(chunk, answer.announcedLength);
      }
      SetCompleted(result, answer.completes && bodyTaken);
    } else {
      SetCompleted(result, response.StoppedAfterHead());
    }
    if (result.status >= 300 && result.status < 400 && response.HeadComplete()) {
      result.redirectUrl = RedirectTarget(hop.url, response.HeaderBlock());
    }
  }
  record.status = result.status;
  record.redirectUrl = result.redirectUrl;
  record.headerBlock = response.HeaderBlock();
  record.headComplete = response.HeadComplete();
  hops.push_back(std::move(record));
  return result;
}

}  // namespace vorlane
