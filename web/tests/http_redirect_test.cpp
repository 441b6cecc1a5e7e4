// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testsupport/test_http_routes.h"
#include "testsupport/test_http_server.h"
#include "web/tests/http_test_support.h"
#include "web/web_request.h"

namespace vorlane {
namespace {

using test::ReceivedRequest;
using test::TestHttpServer;
using test::TestResponse;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
namespace routes = test::routes;

using test::AsString;

// Only the last hop's head is handed back, so none of the 302 heads from the chain may appear in
// it.
constexpr char kFinalHead[] =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 5\r\n\r\n";

class HttpRedirectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Route("/final", routes::Body("final"));
    server_.Route("/echo", routes::Echo());
    ASSERT_TRUE(server_.Start());
  }

  TestHttpServer server_;
};

TEST_F(HttpRedirectTest, ChainIsFollowedAndOnlyTheFinalHeadIsReturned) {
  // Three redirects lead on to /final, making four requests in all: /chain, /chain/1, a third hop,
  // then /final.
  routes::AddRedirectChain(server_, "/chain", 3, "/final");
  Text headers;
  const Bytes body = WebRequest(server_.Url("/chain"), 0, {}, nullptr, nullptr, {}, &headers);
  EXPECT_EQ(AsString(body), "final");
  EXPECT_EQ(headers, kFinalHead);
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1].requestLine, "GET /chain/1 HTTP/1.1");
  EXPECT_EQ(requests[3].requestLine, "GET /final HTTP/1.1");
  // Each hop has a handle of its own, beneath which the connection is kept for the next.
  EXPECT_EQ(requests[0].connection, requests[3].connection);
}

TEST_F(HttpRedirectTest, NoRedirectReturnsTheRedirectItself) {
  routes::AddRedirectChain(server_, "/chain", 3, "/final");
  Text headers;
  // The eighth argument, true, stops redirects from being followed. The first 302 and its body
  // come back as the answer.
  const Bytes body = WebRequest(server_.Url("/chain"), 0, {}, nullptr, nullptr, {}, &headers, true);
  EXPECT_EQ(AsString(body), "redirect body\n");
  EXPECT_THAT(headers, StartsWith("HTTP/1.1 302 Found\r\nLocation: /chain/1\r\n"));
  EXPECT_EQ(server_.RequestCount(), 1u);
}

TEST_F(HttpRedirectTest, AtMostTenRedirectsAreFollowed) {
  // Ten redirects are followed, giving 11 requests.
  routes::AddRedirectChain(server_, "/ten", 10, "/final");
  EXPECT_EQ(AsString(WebRequest(server_.Url("/ten"))), "final");
  EXPECT_EQ(server_.RequestCount(), 11u);

  server_.ClearRequests();
  // A chain of eleven makes the 11th response a redirect to /final. It is returned as it is, and
  // the count stays at 11.
  routes::AddRedirectChain(server_, "/eleven", 11, "/final");
  Text headers;
  const Bytes body = WebRequest(server_.Url("/eleven"), 0, {}, nullptr, nullptr, {}, &headers);
  EXPECT_EQ(AsString(body), "redirect body\n");
  EXPECT_THAT(headers, HasSubstr("Location: /final\r\n"));
  EXPECT_EQ(server_.RequestCount(), 11u);
}

TEST_F(HttpRedirectTest, RedirectToAnotherSchemeIsNotFollowed) {
  // The ftp target points at the test server's own port, so a redirect that was followed would
  // show up as a second request.
  const std::string targets[] = {"file:///etc/hostname",
                                 "ftp://127.0.0.1:" + std::to_string(server_.Port()) + "/",
                                 "gopher://127.0.0.1/"};
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    server_.ClearRequests();
    server_.Route("/elsewhere", routes::Redirect(target));
    Text headers;
    const Bytes body = WebRequest(server_.Url("/elsewhere"), 0, {}, nullptr, nullptr, {}, &headers);
    EXPECT_EQ(AsString(body), "redirect body\n");
    EXPECT_THAT(headers, HasSubstr("Location: " + target + "\r\n"));
    EXPECT_EQ(server_.RequestCount(), 1u);
  }
}

TEST_F(HttpRedirectTest, VerbAndBodyFollowTheStatus) {
  struct Case {
    int status;
    int method;
    std::string finalRequestLine;
    std::string finalBody;
  };
  // By the table, method 1 is sent as a POST with the body and method 2 as a HEAD. 301, 302 and
  // 303 turn the POST into a GET without a body, while 307 and 308 keep both.
  const Case cases[] = {
      {301, 1, "GET /echo HTTP/1.1", ""},         {302, 1, "GET /echo HTTP/1.1", ""},
      {303, 1, "GET /echo HTTP/1.1", ""},         {307, 1, "POST /echo HTTP/1.1", "a=1&b=2"},
      {308, 1, "POST /echo HTTP/1.1", "a=1&b=2"}, {302, 2, "HEAD /echo HTTP/1.1", ""},
      {303, 2, "HEAD /echo HTTP/1.1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " method " + std::to_string(c.method));
    server_.ClearRequests();
    server_.Route("/moved", routes::Redirect("/echo", c.status));
    // The third argument is the request body.
    WebRequest(server_.Url("/moved"), c.method, "a=1&b=2");
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].requestLine, c.finalRequestLine);
    EXPECT_EQ(requests[1].body, c.finalBody);
  }
}

TEST_F(HttpRedirectTest, SuppliedCookieLineStaysWithItsHost) {
  // The same server under another name is another host to a client.
  server_.Route("/same-host", routes::Redirect("/echo"));
  server_.Route("/other-host",
                routes::Redirect("http://localhost:" + std::to_string(server_.Port()) + "/echo"));
  // The fourth argument supplies a Cookie line. The sixth adds an extra header, which goes on to
  // every host, as X-Trace on request 3 shows.
  Text cookies = "sid=secret";
  WebRequest(server_.Url("/same-host"), 0, {}, &cookies, nullptr, "X-Trace: 1");
  WebRequest(server_.Url("/other-host"), 0, {}, &cookies, nullptr, "X-Trace: 1");
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1].Header("Cookie"), "sid=secret");
  // Request 3 is the hop to "localhost". Its Host differs from the first server's name even though
  // the port is the same.
  EXPECT_EQ(requests[3].Header("Host"), "localhost:" + std::to_string(server_.Port()));
  EXPECT_EQ(requests[3].HeaderCount("Cookie"), 0u);
  EXPECT_EQ(requests[3].Header("X-Trace"), "1");
}

TEST_F(HttpRedirectTest, CookiesSetOnTheWayAreStoredAndSent) {
  // A fresh path keeps this cookie apart from the ones other tests left in the store.
  const std::string jar = test::UniqueCookiePath();
  server_.Route(jar + "/login", [jar](const ReceivedRequest&) {
    return TestResponse{302,
                        {},
                        {{"Set-Cookie", "session=s1; Path=" + jar}, {"Location", jar + "/home"}},
                        "",
                        false};
  });
  server_.Route(jar + "/home", routes::Echo());
  Text headers;
  const Bytes body = WebRequest(server_.Url(jar + "/login"), 0, {}, nullptr, nullptr, {}, &headers);
  // The echo at /home shows the cookie set by the /login redirect, already sent on the next hop
  // within the same call.
  EXPECT_THAT(AsString(body), HasSubstr("\r\nCookie: session=s1\r\n"));
  // The head returned is /home's, so the Set-Cookie line of the 302 is not part of it.
  EXPECT_THAT(headers, Not(HasSubstr("Set-Cookie")));
}

}  // namespace
}  // namespace vorlane
