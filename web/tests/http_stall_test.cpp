// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "web/http_lifecycle.h"
#include "web/tests/http_test_support.h"
#include "tools/test_server/test_http_routes.h"
#include "tools/test_server/test_http_server.h"
#include "web/web_request.h"

namespace vorlane {
namespace {

using std::chrono::seconds;
using test::TestHttpServer;
namespace routes = test::routes;

using testing::AsString;

const std::string kHeadOf100 = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n";

class HttpStallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.RawRoute("/silent", routes::Stalled());
    server_.RawRoute("/half", routes::Stalled(kHeadOf100 + "first part"));
    server_.RawRoute("/slow",
                     routes::Slow(std::string(3000, 's'), 1000, std::chrono::milliseconds(300)));
    server_.Route("/page", routes::Body("page"));
    ASSERT_TRUE(server_.Start());
  }

  // Whether a request started on another thread ends within `limit`; the default stall
  // time-out (30 s) is far beyond it.
  static bool EndsWithin(std::future<Bytes>& request, seconds limit) {
    return request.wait_for(limit) == std::future_status::ready;
  }

  testing::HttpSettingsRestorer restorer_;
  TestHttpServer server_;
};

TEST_F(HttpStallTest, StalledServerIsGivenUpAfterTheStallTime) {
  SetHttpTimeoutsForTesting(std::chrono::milliseconds(2000), seconds(1));
  Text headers;
  auto silent = std::async(std::launch::async, [&] {
    return WebRequest(server_.Url("/silent"), 0, {}, nullptr, nullptr, {}, &headers);
  });
  ASSERT_TRUE(EndsWithin(silent, seconds(15)));
  EXPECT_TRUE(silent.get().empty());
  EXPECT_EQ(headers, Text(5000, ' '));

  auto half = std::async(std::launch::async, [&] {
    return WebRequest(server_.Url("/half"), 0, {}, nullptr, nullptr, {}, &headers);
  });
  ASSERT_TRUE(EndsWithin(half, seconds(15)));
  EXPECT_EQ(AsString(half.get()), "first part");
  EXPECT_EQ(headers, kHeadOf100);
}

TEST_F(HttpStallTest, SlowButSteadyServerIsWaitedFor) {
  SetHttpTimeoutsForTesting(std::chrono::milliseconds(2000), seconds(1));
  EXPECT_EQ(AsString(WebRequest(server_.Url("/slow"))), std::string(3000, 's'));
}

// AbortAllTransfers is final for the process; the guard lifts it for the tests that follow.
struct AbortLifter {
  ~AbortLifter() { ResetAbortForTesting(); }
};

TEST_F(HttpStallTest, AbortEndsTransfersInFlightAndLaterOnes) {
  const AbortLifter lifter;
  auto stalled = std::async(std::launch::async, [&] { return WebRequest(server_.Url("/half")); });
  ASSERT_TRUE(server_.WaitForRequests(1, seconds(10)));
  AbortAllTransfers();
  ASSERT_TRUE(EndsWithin(stalled, seconds(5)));
  stalled.get();

  Text headers;
  EXPECT_TRUE(WebRequest(server_.Url("/page"), 0, {}, nullptr, nullptr, {}, &headers).empty());
  EXPECT_EQ(headers, Text(5000, ' '));
  EXPECT_EQ(server_.RequestCount(), 1u);

  ResetAbortForTesting();
  EXPECT_EQ(AsString(WebRequest(server_.Url("/page"))), "page");
}

}  // namespace
}  // namespace vorlane
