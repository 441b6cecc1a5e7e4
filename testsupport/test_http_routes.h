// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "testsupport/test_http_server.h"

// Ready-made routes for the cases a client must survive.
namespace vorlane::test::routes {

// 200 with this body (it may hold zero bytes) and Content-Type.
Handler Body(std::string body, std::string contentType = "text/html; charset=utf-8");

// A redirect with this status and Location, and a short body.
Handler Redirect(std::string location, int status = 302);

// Registers `firstPath` and `firstPath`/1 .. /(redirects - 1): each redirects to the next, the
// last to `finalLocation`, so a client that follows them all makes `redirects` redirects.
void AddRedirectChain(TestHttpServer& server, const std::string& firstPath, int redirects,
                      const std::string& finalLocation, int status = 302);

// 200 with one Set-Cookie field per value, in order, and this body.
Handler SetCookies(std::vector<std::string> setCookieValues, std::string body = "cookies set");

// 200 whose body is the request as received: request line, CR LF, header block, CR LF, body.
Handler Echo();

// 200 whose header block (status line to the empty line) is at least `minimumBlockSize` bytes.
Handler HugeHeaderBlock(std::size_t minimumBlockSize, std::string body = "huge headers");

// Exactly these bytes, then the connection closes: for malformed or hand-made responses.
RawHandler RawBytes(std::string bytes);

// The head with the full Content-Length, then the body in `chunkSize` pieces `delay` apart.
RawHandler Slow(std::string body, std::size_t chunkSize, std::chrono::milliseconds delay);

// Sends `firstBytes` (possibly nothing, or a head and part of a body) and then nothing more
// until the server stops.
RawHandler Stalled(std::string firstBytes = {});

// The head with the full Content-Length, the first `bytesBeforeReset` bytes of the body, then
// a TCP reset.
RawHandler ResetMidBody(std::string body, std::size_t bytesBeforeReset);

}  // namespace vorlane::test::routes
