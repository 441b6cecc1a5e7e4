// SPDX-License-Identifier: MIT
#include "testsupport/test_http_routes.h"

#include <algorithm>

namespace vorlane::test::routes {

namespace {

// The head raw routes write themselves: it declares the whole body's length even when the route
// then sends less.
std::string HeadFor(const std::string& body) {
  return ResponseHead(200, {{"Content-Type", "text/html; charset=utf-8"},
                            {"Content-Length", std::to_string(body.size())}});
}

}  // namespace

Handler Body(std::string body, std::string contentType) {
  return [body = std::move(body), contentType = std::move(contentType)](const ReceivedRequest&) {
    // No Content-Length here, so the server adds one from the body's size.
    return TestResponse{200, {}, {{"Content-Type", contentType}}, body, false};
  };
}

Handler Redirect(std::string location, int status) {
  return [location = std::move(location), status](const ReceivedRequest&) {
    return TestResponse{status,
                        {},
                        {{"Location", location}, {"Content-Type", "text/plain"}},
                        "redirect body\n",
                        false};
  };
}

void AddRedirectChain(TestHttpServer& server, const std::string& firstPath, int redirects,
                      const std::string& finalLocation, int status) {
  for (int hop = 0; hop < redirects; ++hop) {
    // Example: firstPath "/r" and 3 redirects register /r to /r/1, /r/1 to /r/2 and /r/2 to
    // finalLocation; zero or fewer register nothing.
    const std::string path = hop == 0 ? firstPath : firstPath + "/" + std::to_string(hop);
    const std::string next =
        hop + 1 == redirects ? finalLocation : firstPath + "/" + std::to_string(hop + 1);
    server.Route(path, Redirect(next, status));
  }
}

Handler SetCookies(std::vector<std::string> setCookieValues, std::string body) {
  return [values = std::move(setCookieValues), body = std::move(body)](const ReceivedRequest&) {
    TestResponse response{200, {}, {{"Content-Type", "text/plain"}}, body, false};
    for (const auto& value : values) response.headers.emplace_back("Set-Cookie", value);
    return response;
  };
}

Handler Echo() {
  return [](const ReceivedRequest& request) {
    return TestResponse{200,
                        {},
                        {{"Content-Type", "text/plain"}},
                        request.requestLine + "\r\n" + request.headerBlock + "\r\n" + request.body,
                        false};
  };
}

Handler HugeHeaderBlock(std::size_t minimumBlockSize, std::string body) {
  return [minimumBlockSize, body = std::move(body)](const ReceivedRequest&) {
    TestResponse response{200, {}, {{"Content-Type", "text/plain"}}, body, false};
    const std::string filler(100, 'x');
    // The head is measured again after each filler field, so the loop stops at the first size at
    // or above the minimum, overshooting by less than one field of a little over 100 bytes.
    for (int i = 0; ResponseHead(200, response.headers).size() < minimumBlockSize; ++i) {
      response.headers.emplace_back("X-Filler-" + std::to_string(i), filler);
    }
    return response;
  };
}

RawHandler RawBytes(std::string bytes) {
  return [bytes = std::move(bytes)](const ReceivedRequest&, RawConnection& connection) {
    // The send result is ignored: once a raw handler returns, the worker closes the connection.
    connection.Send(bytes);
  };
}

RawHandler Slow(std::string body, std::size_t chunkSize, std::chrono::milliseconds delay) {
  // A chunk size of zero would never advance the loop below, so it is raised to one.
  chunkSize = std::max<std::size_t>(chunkSize, 1);
  return [body = std::move(body), chunkSize, delay](const ReceivedRequest&,
                                                    RawConnection& connection) {
    if (!connection.Send(HeadFor(body))) return;
    for (std::size_t at = 0; at < body.size(); at += chunkSize) {
      // A true WaitOrStop is taken as the server stopping, which ends the body early, as does a
      // failed send.
      if (connection.WaitOrStop(delay) || !connection.Send(body.substr(at, chunkSize))) return;
    }
  };
}

RawHandler Stalled(std::string firstBytes) {
  return [firstBytes = std::move(firstBytes)](const ReceivedRequest&, RawConnection& connection) {
    if (!firstBytes.empty() && !connection.Send(firstBytes)) return;
    // Each wait lasts at most an hour and then starts again, so only a stop ends the handler.
    while (!connection.WaitOrStop(std::chrono::hours(1))) {
    }
  };
}

RawHandler ResetMidBody(std::string body, std::size_t bytesBeforeReset) {
  return [body = std::move(body), bytesBeforeReset](const ReceivedRequest&,
                                                    RawConnection& connection) {
    // The reset comes only after the partial body went out; a bytesBeforeReset past the body's end
    // sends the whole body first.
    if (connection.Send(HeadFor(body) + body.substr(0, bytesBeforeReset))) connection.Reset();
  };
}

}  // namespace vorlane::test::routes
