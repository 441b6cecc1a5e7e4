// SPDX-License-Identifier: MIT
#include "harvest/fetch_text.h"

#include <gtest/gtest.h>

#include "tools/test_server/test_http_routes.h"
#include "tools/test_server/test_http_server.h"

namespace vorlane {
namespace {

namespace routes = test::routes;

// Each test gets a local server that is started in SetUp, so a server that fails to start ends the
// test before any fetch is made.
class FetchTextTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }
  test::TestHttpServer server_;
};

// Each case serves its body at /page and fetches it. The sizes are compared first, so a cut at a
// zero byte shows as a length: the 12-byte "before\0after" must come back as the 6 bytes "before".
// The long page of about 60,000 bytes checks that a large body arrives whole.
TEST_F(FetchTextTest, BodyBecomesTextUpToItsFirstZeroByte) {
  std::string longPage;
  while (longPage.size() < 60'000) longPage += "<p><span>联系人：</span>王先生<span></p>\n";
  struct Case {
    const char* what;
    std::string body;
    Text text;
  };
  const Case cases[] = {
      {"a whole page", longPage, longPage},
      {"a zero byte in the middle", std::string("before\0after", 12), "before"},
      {"a zero byte first", std::string("\0rest", 5), ""},
      {"an empty body", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.Route("/page", routes::Body(c.body));
    const Text text = FetchText(server_.Url("/page"));
    ASSERT_EQ(text.size(), c.text.size());
    EXPECT_EQ(text, c.text);
  }
}

// The redirect costs two requests: the first to /moved and the second to /page. The second must be
// a plain GET with no body.
TEST_F(FetchTextTest, SendsAPlainGetAndFollowsRedirects) {
  server_.Route("/moved", routes::Redirect("/page"));
  server_.Route("/page", routes::Body("arrived"));
  EXPECT_EQ(FetchText(server_.Url("/moved")), "arrived");
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].requestLine, "GET /page HTTP/1.1");
  EXPECT_EQ(requests[1].body, "");
}

// The 500 page comes back as its body. A refused port, an empty URL and text that is no URL each
// come back empty.
TEST_F(FetchTextTest, ErrorPageIsTextAndAFailureIsEmpty) {
  server_.Route("/error", [](const test::ReceivedRequest&) {
    return test::TestResponse{500, {}, {}, "error page", false};
  });
  EXPECT_EQ(FetchText(server_.Url("/error")), "error page");  // the status is not looked at
  EXPECT_EQ(FetchText("http://127.0.0.1:1/"), "");
  EXPECT_EQ(FetchText(""), "");
  EXPECT_EQ(FetchText("not a url at all"), "");
}

}  // namespace
}  // namespace vorlane
