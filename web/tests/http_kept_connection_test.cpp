// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <chrono>
#include <string>
#include <thread>

#include "testsupport/test_http_routes.h"
#include "testsupport/test_http_server.h"
#include "web/tests/http_test_support.h"
#include "web/web_request.h"

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using test::RawConnection;
using test::ReceivedRequest;
using test::TestHttpServer;
using test::TestResponse;
namespace routes = test::routes;

// What one exchange through the layer's steps gave: all that a caller can see of it.
struct Outcome {
  // sent is Send's result, code is the cause the request recorded, and head is filled only when
  // QueryRawHeaders succeeds.
  bool sent = false;
  CURLcode code = CURLE_OK;
  std::string body;
  std::string head;

  // The defaulted comparison lets a kept-connection outcome be checked field by field against the
  // fresh one.
  bool operator==(const Outcome&) const = default;
};

// This printer lets gtest show every field when two outcomes differ.
std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  return out << "sent " << outcome.sent << ", code " << outcome.code << ", body \"" << outcome.body
             << "\", head \"" << outcome.head << "\"";
}

// Every call opens its own session, connection and request objects. A connection reused between
// calls on one thread is therefore kept beneath these objects.
Outcome Exchange(const std::string& url, const char* verb, const Text& body = {}) {
  Outcome outcome;
  const auto session = HttpSession::Open(kDefaultAgent, HttpAccessType::kDirect);
  const auto connection = HttpConnection::Connect(*session, UrlHost(url), UrlPort(url));
  auto request = HttpRequest::Open(*connection, verb, UrlPath(url), "HTTP/1.1", 0);
  // The body goes in as bytes with an explicit length, so an empty body is sent with size 0.
  outcome.sent =
      request->Send("Accept: */*", reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
  outcome.code = request->Cause().code;
  outcome.body = test::AsString(request->TakeBody());
  std::array<char, 4096> head{};
  // length works both ways: it passes the buffer's capacity in and receives the number of bytes
  // written.
  std::uint32_t length = head.size();
  if (request->QueryRawHeaders(head.data(), length)) outcome.head.assign(head.data(), length);
  return outcome;
}

// Sends `bytes` and keeps the connection open a while, as a server that means to keep it would.
test::RawHandler SendAndLinger(std::string bytes) {
  // bytes is captured by value, so the handler keeps its own copy after SendAndLinger returns.
  return [bytes](const ReceivedRequest&, RawConnection& connection) {
    connection.Send(bytes);
    // The server side stays open after it sends. Whether the client reuses or drops the connection
    // is then decided by the client, not forced by a close.
    connection.WaitOrStop(300ms);
  };
}

struct KeptCase {
  const char* name;
  const char* verb;
  const char* body;      // sent with the request
  bool connectionStays;  // the next request goes over the same connection
};

// Each case runs twice: on a thread of its own, whose request opens a fresh connection, and on a
// thread whose last request left a connection open to the same server. Both must give the same
// outcome, and the next request of the second thread must still work.
class HttpKeptConnectionTest : public ::testing::TestWithParam<KeptCase> {
 protected:
  void SetUp() override {
    server_.Route("/plain", routes::Body("plain"));
    server_.Route("/whole", routes::Body("whole"));
    // The chunked body carries "ok" in one chunk of size 2, followed by the terminating zero
    // chunk.
    server_.Route("/chunked", [](const ReceivedRequest&) {
      return TestResponse{200, {}, {{"Transfer-Encoding", "chunked"}}, "2\r\nok\r\n0\r\n\r\n"};
    });
    server_.Route("/head", routes::Body("never sent for HEAD"));
    server_.Route("/close", [](const ReceivedRequest&) {
      return TestResponse{200, {}, {}, "closing", true};
    });
    // The head announces 10 bytes, but only 5 follow.
    server_.RawRoute("/cut",
                     routes::RawBytes("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n12345"));
    // Three bytes are announced and six are sent. The surplus makes the connection unusable for
    // the next request, so the table expects a new connection afterwards.
    server_.RawRoute("/longer",
                     SendAndLinger("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef"));
    // A second, unrequested response follows directly. The check on next ensures "stale" is never
    // read as the answer to the later /plain request.
    server_.RawRoute("/after", SendAndLinger("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"
                                             "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nstale"));
    // Two interim 1xx responses arrive before the final 200, which must be the one whose body is
    // returned.
    server_.RawRoute(
        "/informational",
        SendAndLinger("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\n"
                      "Link: </a>\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
    server_.RawRoute("/silent-close",
                     routes::RawBytes("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
    // There is no length and no chunking, so the body runs until the connection closes.
    server_.RawRoute("/http10", routes::RawBytes("HTTP/1.0 200 OK\r\n\r\nold server"));
    ASSERT_TRUE(server_.Start());
  }

  TestHttpServer server_;
};

TEST_P(HttpKeptConnectionTest, GivesWhatAFreshConnectionGivesAndTheNextRequestWorks) {
  const KeptCase& row = GetParam();
  const std::string url = server_.Url(std::string("/") + row.name);
  Outcome fresh;
  // The fresh run uses a thread of its own, so no earlier request on that thread left a connection
  // behind.
  std::thread([&] { fresh = Exchange(url, row.verb, row.body); }).join();

  Outcome kept;
  Outcome next;
  // The count taken before the second thread runs lets the next lines address its three requests
  // as before, before + 1 and before + 2.
  const std::size_t before = server_.RequestCount();
  std::thread([&] {
    // This first request leaves a connection open to the server for the case under test.
    Exchange(server_.Url("/plain"), "GET");
    kept = Exchange(url, row.verb, row.body);
    next = Exchange(server_.Url("/plain"), "GET");
  }).join();

  EXPECT_EQ(kept, fresh);
  // next must be the plain /plain answer, head included. Leftover bytes from the previous case
  // must not show up in it.
  EXPECT_EQ(next, (Outcome{true, CURLE_OK, "plain",
                           "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                           "Content-Length: 5\r\n\r\n"}));
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), before + 3);
  EXPECT_EQ(requests[before].connection, requests[before + 1].connection);  // it was kept
  // A new connection for the third request is expected exactly when the table says the connection
  // does not stay.
  EXPECT_EQ(requests[before + 1].connection == requests[before + 2].connection,
            row.connectionStays);
}

INSTANTIATE_TEST_SUITE_P(
    Responses, HttpKeptConnectionTest,
    ::testing::Values(KeptCase{"whole", "GET", "", true}, KeptCase{"chunked", "GET", "", true},
                      KeptCase{"head", "HEAD", "", true}, KeptCase{"whole", "POST", "a=1", true},
                      KeptCase{"head", "HEAD", "with a body", false},
                      KeptCase{"cut", "GET", "", false}, KeptCase{"longer", "GET", "", false},
                      KeptCase{"after", "GET", "", false},
                      KeptCase{"informational", "GET", "", false},
                      KeptCase{"silent-close", "GET", "", false},
                      KeptCase{"close", "GET", "", false}, KeptCase{"http10", "GET", "", false}),
    [](const ::testing::TestParamInfo<KeptCase>& param) {
      // Each name is the route plus the verb, with "_WithBody" when a body is sent. This keeps the
      // rows "whole_GET" and "whole_POST_WithBody", and "head_HEAD" and "head_HEAD_WithBody",
      // distinct.
      std::string name = std::string(param.param.name) + "_" + param.param.verb;
      if (*param.param.body != '\0') name += "_WithBody";
      // Characters other than letters and digits become "_", so "silent-close_GET" turns into
      // "silent_close_GET".
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace
}  // namespace vorlane
