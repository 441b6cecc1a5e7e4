// SPDX-License-Identifier: MIT
#include "web/web_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "testsupport/loopback_port.h"
#include "testsupport/test_http_routes.h"
#include "testsupport/test_http_server.h"
#include "web/tests/http_test_support.h"

namespace vorlane {
namespace {

using test::ReceivedRequest;
using test::TestHttpServer;
namespace routes = test::routes;

// Drives WebRequest against a local TestHttpServer and checks the exact bytes that reach the wire:
// the request line, the header block in order, and the body. It also checks the returned body,
// headers and cookie outputs. The fixture routes /page to kPage and starts the server before each
// test. Table-driven tests clear the recorded requests before every case, so OnlyRequest sees only
// that call. Failure tests run without the fixture, against a free loopback port or addresses that
// cannot open a connection, and RequestAgent is checked on its own as a pure step.
constexpr char kPage[] = "<html>page</html>";
const std::string kAgentLine = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n";

using test::AsString;
using ::testing::HasSubstr;
using ::testing::Not;

// The lines that follow the extra headers of a default call, for this URL.
std::string DefaultsAfterAccept(const std::string& url) {
  // The defaults that follow Accept, in the order RequestHeaderBlock adds them: Referer holding
  // this URL, then Accept-Language and Content-Type, each ending in CRLF; a supplied Cookie line
  // would come after these.
  return "Referer: " + url +
         "\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded\r\n";
}

// Each test gets a fresh server with /page routed, so recorded requests never carry over between
// tests.
class WebRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Route("/page", routes::Body(kPage));
    // ASSERT in SetUp stops the test before its body runs if the server could not start.
    ASSERT_TRUE(server_.Start());
  }

  // Expects exactly one recorded request; with none it returns an empty ReceivedRequest, so the
  // checks that follow fail on their values instead of reading an empty vector.
  ReceivedRequest OnlyRequest() const {
    const auto requests = server_.Requests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? ReceivedRequest{} : requests.front();
  }

  // Every header block the tests compare starts with this line, before the agent line.
  std::string HostLine() const { return "Host: " + server_.HostAndPort() + "\r\n"; }

  TestHttpServer server_;
};

// The 17 in Content-Length is the length of kPage, and the returned headers keep their closing
// empty line.
TEST_F(WebRequestTest, DefaultCallSendsExactlyTheDefaultHeaderBlock) {
  const Text url = server_.Url("/page?id=7&pos=1");
  Text headers;
  // Method 0, no cookies pointer and no extra headers: every default line is added and no Cookie
  // line is sent.
  const Bytes body = WebRequest(url, 0, {}, nullptr, nullptr, {}, &headers);

  EXPECT_EQ(AsString(body), kPage);
  const ReceivedRequest request = OnlyRequest();
  EXPECT_EQ(request.requestLine, "GET /page?id=7&pos=1 HTTP/1.1");
  EXPECT_EQ(request.headerBlock,
            HostLine() + kAgentLine + "Accept: */*\r\n" + DefaultsAfterAccept(url));
  EXPECT_EQ(request.body, "");
  EXPECT_EQ(
      headers,
      "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 17\r\n\r\n");
}

TEST_F(WebRequestTest, MethodChoosesVerbAndBody) {
  // The zero byte in the middle shows the bytes go out whole, all three of them, not cut where a C
  // string would end.
  const Bytes bytesWithZero = {'x', 0, 'y'};
  struct Case {
    const char* what;
    int method;
    Text postText;
    Bytes postBytes;
    std::string requestLine;
    std::string sentBody;
    std::string contentLength;  // empty: no Content-Length line
    std::string result;
  };
  // Methods outside 0 to 2 fall back to GET, and GET drops both bodies. POST always sends
  // Content-Length, even 0. HEAD sends one only for a non-empty body, and it gets an empty result
  // because a HEAD response has no body.
  const Case cases[] = {
      {"7 counts as GET", 7, "a=1", {}, "GET /page HTTP/1.1", "", "", kPage},
      {"-1 counts as GET", -1, "a=1", {}, "GET /page HTTP/1.1", "", "", kPage},
      {"GET ignores both bodies", 0, "a=1", bytesWithZero, "GET /page HTTP/1.1", "", "", kPage},
      {"POST sends the text", 1, "a=1&b=2", {}, "POST /page HTTP/1.1", "a=1&b=2", "7", kPage},
      {"POST prefers the bytes", 1, "a=1&b=2", bytesWithZero, "POST /page HTTP/1.1",
       std::string("x\0y", 3), "3", kPage},
      {"POST without a body", 1, "", {}, "POST /page HTTP/1.1", "", "0", kPage},
      {"HEAD sends its body", 2, "a=1&b=2", {}, "HEAD /page HTTP/1.1", "a=1&b=2", "7", ""},
      {"HEAD without a body", 2, "", {}, "HEAD /page HTTP/1.1", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing first keeps OnlyRequest limited to this case's call.
    server_.ClearRequests();
    // Only the method and the two bodies vary; noRedirect stays false and no outputs are asked
    // for.
    const Bytes body = WebRequest(server_.Url("/page"), c.method, c.postText, nullptr, nullptr, {},
                                  nullptr, false, c.postBytes);
    EXPECT_EQ(AsString(body), c.result);
    const ReceivedRequest request = OnlyRequest();
    EXPECT_EQ(request.requestLine, c.requestLine);
    EXPECT_EQ(request.body, c.sentBody);
    EXPECT_EQ(request.Header("Content-Length"), c.contentLength);
    // No case, with or without a body, may add an Expect line.
    EXPECT_EQ(request.HeaderCount("Expect"), 0u);
  }
}

TEST_F(WebRequestTest, ExtraHeadersAndCookiesShapeTheBlock) {
  const Text url = server_.Url("/page");
  const std::string defaults = DefaultsAfterAccept(url);
  struct Case {
    const char* what;
    Text extraHeaders;
    std::optional<Text> cookies;
    std::string expectedAfterHost;
  };
  // A default line is skipped when its name already appears in the extra headers, which keep their
  // own order and come first. The default agent line goes before them and is left out whenever
  // they hold a User-Agent line in any letter case. Supplied cookies come last, an empty supplied
  // string adds nothing, and a Cookie line of the caller's own is kept beside the appended one.
  const Case cases[] = {
      {"an Accept line of its own", "Accept: text/html", std::nullopt,
       kAgentLine + "Accept: text/html\r\n" + defaults},
      {"a lower-case user-agent line is the only agent", "user-agent: X", std::nullopt,
       "user-agent: X\r\nAccept: */*\r\n" + defaults},
      {"a User-Agent line last", "Accept: text/html\r\nUser-Agent: Last/1.0", std::nullopt,
       "Accept: text/html\r\nUser-Agent: Last/1.0\r\n" + defaults},
      {"supplied cookies come last", "", Text("a=1; b=2"),
       kAgentLine + "Accept: */*\r\n" + defaults + "Cookie: a=1; b=2\r\n"},
      {"supplied but empty cookies add no line", "", Text(),
       kAgentLine + "Accept: */*\r\n" + defaults},
      {"a Cookie line of its own stays beside the supplied one", "Cookie: z=9", Text("a=1"),
       kAgentLine + "Cookie: z=9\r\nAccept: */*\r\n" + defaults + "Cookie: a=1\r\n"},
      {"a Referer of its own and an empty header",
       "Referer: http://example.invalid/\r\nX-Empty:", std::nullopt,
       kAgentLine +
           "Referer: http://example.invalid/\r\nX-Empty:\r\nAccept: */*\r\nAccept-Language: "
           "zh-cn\r\nContent-Type: application/x-www-form-urlencoded\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.ClearRequests();
    // A Text must exist to take its address; whether the optional holds a value decides if the
    // pointer is passed, so supplied-but-empty differs from absent.
    Text cookies = c.cookies.value_or(Text());
    const Bytes body =
        WebRequest(url, 0, {}, c.cookies ? &cookies : nullptr, nullptr, c.extraHeaders);
    EXPECT_EQ(AsString(body), kPage);
    EXPECT_EQ(OnlyRequest().headerBlock, HostLine() + c.expectedAfterHost);
  }
}

TEST_F(WebRequestTest, NoByteOfTheAddressEndsAHeaderLine) {
  // Pages with carriage-return line ends give links holding CR or LF; a hostile one can try to
  // smuggle a header line, or a whole second request, through the Referer line.
  struct Case {
    const char* what;
    std::string afterPage;  // the address is server_.Url("/page") followed by this
    std::string sentAfterPage;
  };
  // Each CR becomes %0D and each LF %0A, both in the request target and in the Referer value, so
  // the X-Evil text stays inside the line it started in.
  const Case cases[] = {
      {"CR LF and a header line", "?a\r\nX-Evil: 1", "?a%0D%0AX-Evil: 1"},
      {"a bare carriage return", "?a\rX-Evil: 1", "?a%0DX-Evil: 1"},
      {"a bare line feed", "?a\nX-Evil: 1", "?a%0AX-Evil: 1"},
      {"an empty line and a second request", "?a\r\n\r\nGET /x HTTP/1.1\r\nX-Evil: 1",
       "?a%0D%0A%0D%0AGET /x HTTP/1.1%0D%0AX-Evil: 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.ClearRequests();
    const Text url = server_.Url("/page") + c.afterPage;
    const Bytes body = WebRequest(url);
    EXPECT_EQ(AsString(body), kPage);  // the request still goes out
    const ReceivedRequest request = OnlyRequest();
    std::string target = "/page" + c.sentAfterPage;
    // Each find restarts at the front, which ends because %20 holds no space.
    for (std::size_t space; (space = target.find(' ')) != std::string::npos;) {
      target.replace(space, 1, "%20");  // the request target encodes spaces as well
    }
    EXPECT_EQ(request.requestLine, "GET " + target + " HTTP/1.1");
    // The raw header lines as they arrived: the address stays inside the Referer line.
    EXPECT_EQ(request.headerBlock, HostLine() + kAgentLine + "Accept: */*\r\n" +
                                       DefaultsAfterAccept(server_.Url("/page") + c.sentAfterPage));
    // A count of zero shows no X-Evil line was parsed as a header of its own.
    EXPECT_EQ(request.HeaderCount("X-Evil"), 0u);
  }
}

// The search for User-Agent: ignores letter case. The value runs from it to the next CRLF,
// trimmed, so "User-Agent:  Mine/2 \r\n" gives "Mine/2". When that comes out empty, the value
// after the first colon of the whole text is used.
TEST(RequestAgentTest, TakesTheAgentFromAUserAgentLine) {
  struct Case {
    Text extraHeaders;
    Text agent;
  };
  const Case cases[] = {
      {"", kDefaultAgent},
      {"Accept: text/html", kDefaultAgent},
      {"User-Agent:  Mine/2 \r\nAccept: b", "Mine/2"},
      {"user-agent: X", "X"},
      // No "\r\n" after the line: the value after the first colon of the whole text.
      {"Accept: text/html\r\nUser-Agent: Last/1.0", "text/html\r\nUser-Agent: Last/1.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RequestAgent(c.extraHeaders), c.agent) << c.extraHeaders;
  }
}

TEST_F(WebRequestTest, AgentWithALineBreakIsNeverSentAsTwoLines) {
  // The agent comes out as "a\r\nX-user-agent: b"; only its first line may reach the wire.
  WebRequest(server_.Url("/page"), 0, {}, nullptr, nullptr, "X: a\r\nX-user-agent: b");
  const ReceivedRequest request = OnlyRequest();
  // The agent RequestAgent gives holds a line break, and only its first line, "a", is sent as
  // User-Agent. X-user-agent still arrives once, as the second line of the extra headers.
  EXPECT_EQ(request.Header("User-Agent"), "a");
  EXPECT_EQ(request.HeaderCount("X-user-agent"), 1u);
}

// Supplying cookies makes WebRequest merge Set-Cookie values itself and turns off the layer's own
// cookie handling. The final echo call passes no cookies pointer, and its request carries no
// Cookie line.
TEST_F(WebRequestTest, SuppliedCookiesAreMergedAndTheStoreIsLeftAlone) {
  const std::string jar = test::UniqueCookiePath();
  server_.Route(jar + "/set", routes::SetCookies({"a=1; Path=" + jar + "; HttpOnly", "b=2"}));
  server_.Route(jar + "/echo", routes::Echo());

  Text cookies;
  Text returned = "old";
  Text headers;
  WebRequest(server_.Url(jar + "/set"), 0, {}, &cookies, &returned, {}, &headers);
  // Merging into an empty string gives "a=1; b=2", and returned holds this response's cookies as
  // "a=1;b=2". Path and HttpOnly are not kept, though the headers below still show them.
  EXPECT_EQ(cookies, "a=1; b=2");
  EXPECT_EQ(returned, "a=1;b=2");
  EXPECT_THAT(headers, ::testing::HasSubstr("\r\nSet-Cookie: a=1; Path=" + jar + "; HttpOnly\r\n"));

  cookies = "c=3; a=0";
  WebRequest(server_.Url(jar + "/set"), 0, {}, &cookies, &returned);
  // Merging "c=3; a=0" with the new a=1 and b=2: a takes the new value, b is added and c is kept.
  EXPECT_EQ(cookies, "a=1; b=2; c=3");

  // Nothing went into the automatic store.
  server_.ClearRequests();
  WebRequest(server_.Url(jar + "/echo"));
  EXPECT_EQ(OnlyRequest().HeaderCount("Cookie"), 0u);
}

TEST_F(WebRequestTest, SetCookieNameIsRewrittenInAnyLetterCase) {
  // The raw route sends the header name in mixed case; QueryHeaderText rewrites it to Set-Cookie,
  // so the returned headers show that spelling and m=1 is found.
  server_.RawRoute("/mixed-case", routes::RawBytes("HTTP/1.1 200 OK\r\nsEt-cOOkie: m=1\r\n"
                                                   "Content-Length: 2\r\n\r\nok"));
  Text cookies;
  Text returned;
  Text headers;
  const Bytes body =
      WebRequest(server_.Url("/mixed-case"), 0, {}, &cookies, &returned, {}, &headers);
  EXPECT_EQ(AsString(body), "ok");
  EXPECT_EQ(headers, "HTTP/1.1 200 OK\r\nSet-Cookie: m=1\r\nContent-Length: 2\r\n\r\n");
  EXPECT_EQ(returned, "m=1");
  EXPECT_EQ(cookies, "m=1");
}

TEST_F(WebRequestTest, ErrorStatusStillGivesBodyAndHeaders) {
  Text headers;
  // A 404 is no failure here: body and headers come back as for any status.
  const Bytes body = WebRequest(server_.Url("/missing"), 0, {}, nullptr, nullptr, {}, &headers);
  EXPECT_EQ(AsString(body), "not found\n");
  EXPECT_THAT(headers, ::testing::StartsWith("HTTP/1.1 404 Not Found\r\n"));
}

// Three calls on one thread reuse one connection, while a call on another thread opens its own.
// The echo route returns the request it received, so each echo must show only that call's agent.
TEST_F(WebRequestTest, AThreadKeepsItsConnectionAndEachCallSendsItsOwnHeaders) {
  server_.Route("/keep-alive", routes::Echo());
  std::vector<std::string> echoes;
  std::thread([&] {
    for (const char* agent : {"one", "two", "three"}) {
      echoes.push_back(AsString(WebRequest(server_.Url("/keep-alive"), 0, {}, nullptr, nullptr,
                                           Text("User-Agent: ") + agent)));
    }
  }).join();
  std::thread([&] { WebRequest(server_.Url("/keep-alive")); }).join();
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 4u);
  // Requests 0 and 2 both come from the first thread.
  EXPECT_EQ(requests[0].connection, requests[2].connection);
  EXPECT_NE(requests[2].connection, requests[3].connection);  // a thread's connections are its own
  ASSERT_EQ(echoes.size(), 3u);
  EXPECT_THAT(echoes[0], HasSubstr("User-Agent: one\r\n"));
  EXPECT_THAT(echoes[1], HasSubstr("User-Agent: two\r\n"));
  EXPECT_THAT(echoes[1], Not(HasSubstr("one")));
  EXPECT_THAT(echoes[2], HasSubstr("User-Agent: three\r\n"));
}

TEST(WebRequestFailureTest, UnreachableServerGivesEmptyBodyAndUnfilledHeaderBuffer) {
  Text cookies = "a=1";
  Text returned = "old";
  Text headers = "old";
  // A port just found free on loopback, so the connection is refused.
  const Text url = "http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort()) + "/";
  // The session, connection and request still open, so the outputs are written after the send
  // fails.
  const Bytes body = WebRequest(url, 0, {}, &cookies, &returned, {}, &headers);
  EXPECT_TRUE(body.empty());
  // The header query fails and leaves the buffer as 5000 spaces; returned cookies come out empty,
  // and supplied ones are merged with nothing.
  EXPECT_EQ(headers, Text(5000, ' '));
  EXPECT_EQ(returned, "");
  EXPECT_EQ(cookies, "a=1");  // still merged, with nothing new
  // FetchThroughLayer reports the cause the layer records: libcurl's could-not-connect code, with
  // no abort.
  const HttpTransferCause cause = test::FetchThroughLayer(url).cause;
  EXPECT_EQ(cause.code, CURLE_COULDNT_CONNECT);
  EXPECT_FALSE(cause.aborted);
}

TEST(WebRequestFailureTest, OutputsAreUntouchedWhenNoConnectionCanBeOpened) {
  // A port above 65535, an empty host and an empty URL all fail before a request opens, so
  // WebRequest returns early and writes no output.
  const Text urls[] = {"http://127.0.0.1:70000/", "http:///nohost", ""};
  for (const Text& url : urls) {
    Text cookies = "a=1 ;b=2";
    Text returned = "old";
    Text headers = "old";
    EXPECT_TRUE(WebRequest(url, 0, {}, &cookies, &returned, {}, &headers).empty()) << url;
    EXPECT_EQ(cookies, "a=1 ;b=2") << url;
    EXPECT_EQ(returned, "old") << url;
    EXPECT_EQ(headers, "old") << url;
  }
}

TEST_F(WebRequestTest, ResetMidBodyGivesTheBytesReadSoFar) {
  const std::string page(20000, 'p');
  // The route resets the connection after 7000 of the 20000 bytes.
  server_.RawRoute("/reset", routes::ResetMidBody(page, 7000));
  Text headers;
  const Bytes body = WebRequest(server_.Url("/reset"), 0, {}, nullptr, nullptr, {}, &headers);
  EXPECT_EQ(AsString(body), page.substr(0, 7000));
  EXPECT_THAT(headers, ::testing::StartsWith("HTTP/1.1 200 OK\r\n"));
}

// A response whose header block, status line to empty line, is exactly `size` bytes.
std::string ResponseWithHeadOfSize(std::size_t size, const std::string& body) {
  // The fixed start of the block; its length depends on the digits of the body size.
  const std::string start =
      "HTTP/1.1 200 OK\r\nSet-Cookie: s=1\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\nX-Fill: ";
  // The 4 is the closing CRLF CRLF. The fill makes the whole block exactly `size` bytes, so `size`
  // must exceed start.size() + 4 or the subtraction wraps.
  return start + std::string(size - start.size() - 4, 'f') + "\r\n\r\n" + body;
}

TEST_F(WebRequestTest, HeaderBlockMustFitTheBufferWithItsTerminator) {
  struct Case {
    std::size_t blockSize;
    bool fits;
  };
  // 4999 bytes leave one byte of the 5000-byte buffer for the terminator and fit. At 5000 and
  // above the query fails, leaving 5000 spaces and no returned cookies, while the body still
  // arrives.
  for (const Case c : {Case{4999, true}, Case{5000, false}, Case{20000, false}}) {
    SCOPED_TRACE(c.blockSize);
    const std::string path = "/head" + std::to_string(c.blockSize);
    server_.RawRoute(path, routes::RawBytes(ResponseWithHeadOfSize(c.blockSize, "body")));
    Text cookies;
    Text returned = "old";
    Text headers;
    const Bytes body = WebRequest(server_.Url(path), 0, {}, &cookies, &returned, {}, &headers);
    EXPECT_EQ(AsString(body), "body");
    if (c.fits) {
      EXPECT_EQ(headers.size(), c.blockSize);
      EXPECT_EQ(returned, "s=1");
    } else {
      EXPECT_EQ(headers, Text(5000, ' '));
      EXPECT_EQ(returned, "");
    }
  }
}

TEST_F(WebRequestTest, BodyIsCutAtTheCap) {
  ScopedHttpSettings httpSettings;
  // The cap holds only for the lifetime of httpSettings.
  httpSettings.SetMaxBodyBytes(100'000);
  std::string page(300'000, 'b');
  // A digit at every 997th offset makes a cut or shift show as a mismatch, which a page of one
  // letter would hide.
  for (std::size_t i = 0; i < page.size(); i += 997) page[i] = static_cast<char>('0' + i % 10);
  server_.Route("/big", routes::Body(page));
  const Bytes body = WebRequest(server_.Url("/big"));
  EXPECT_EQ(AsString(body), page.substr(0, 100'000));
}

TEST_F(WebRequestTest, SchemelessUrlIsHttpAndAnUnknownSchemeFetchesNothing) {
  // With no scheme the address is fetched over http.
  EXPECT_EQ(AsString(WebRequest(server_.HostAndPort() + "/page")), kPage);
  EXPECT_TRUE(WebRequest("file:///etc/hostname").empty());
  // The file: address sends nothing to the server, so only the first call is recorded.
  EXPECT_EQ(server_.RequestCount(), 1u);
}

}  // namespace
}  // namespace vorlane
