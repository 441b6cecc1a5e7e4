// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "web/internal/http_transfer.h"

// Stands in for the one exchange with a server (PerformHttpHop) in the fuzz target that links it
// in place of the HTTP layer's own: the responses come from the fuzzer instead of a network, and
// every hop the request makes is recorded for the checks. It hands the response to the layer the
// way libcurl does: header lines one by one with their line ends (every head of a 1xx answer
// too), then the body in chunks, and it takes only what starts as an HTTP response.
namespace vorlane::fuzz {

struct StandInResponse {
  std::string bytes;      // status line, header lines, empty line, body
  bool completes = true;  // false: the connection breaks after these bytes
  std::size_t chunk = 1024;
  std::size_t announcedLength = 0;  // a Content-Length for the body's room, 0 for none
};

struct RecordedHop {
  std::string url;
  std::string verb;
  bool withBody = false;
  std::vector<std::string> headerLines;
  std::string agent;
  std::optional<std::string> proxy;
  bool sent = false;  // false: refused before anything went out
  long status = 0;
  std::string redirectUrl;
  // What the layer kept of the response.
  std::string headerBlock;
  bool headComplete = false;
  std::string body;  // as handed over
};

// The responses of the next hops, in order (the last one serves any further hops), and a new
// record of hops.
void SetStandInResponses(std::vector<StandInResponse> responses);
const std::vector<RecordedHop>& RecordedHops();

// Aborts unless the stand-in is the exchange the HTTP layer calls: without it a request would
// go to the network. Makes one request to a loopback port to find out.
void CheckStandInIsLinked();

}  // namespace vorlane::fuzz
