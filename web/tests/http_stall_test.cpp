// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "testsupport/test_http_routes.h"
#include "testsupport/test_http_server.h"
#include "web/http_lifecycle.h"
#include "web/tests/http_test_support.h"
#include "web/web_request.h"

namespace vorlane {
namespace {

using std::chrono::seconds;
using test::TestHttpServer;
namespace routes = test::routes;

using test::AsString;
using test::FetchThroughLayer;
using test::LayerFetch;

// /half announces 100 bytes, sends only "first part", then stalls.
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
  template <typename Result>
  static bool EndsWithin(std::future<Result>& request, seconds limit) {
    // wait_for does not consume the result, so get() can still be called after a ready answer.
    return request.wait_for(limit) == std::future_status::ready;
  }

  ScopedHttpSettings httpSettings_;
  TestHttpServer server_;
};

TEST_F(HttpStallTest, StalledServerIsGivenUpAfterTheStallTime) {
  // Both time-outs are set far below the 30 s default, so each stall ends within a few seconds.
  httpSettings_.SetTimeouts(std::chrono::milliseconds(2000), seconds(1));
  // All side by side, so that the stall times add up only once. The layer's fetches show the
  // cause that WebRequest keeps to itself.
  Text silentHeaders;
  Text halfHeaders;
  auto silent = std::async(std::launch::async, [&] {
    return WebRequest(server_.Url("/silent"), 0, {}, nullptr, nullptr, {}, &silentHeaders);
  });
  auto half = std::async(std::launch::async, [&] {
    return WebRequest(server_.Url("/half"), 0, {}, nullptr, nullptr, {}, &halfHeaders);
  });
  auto silentInLayer =
      std::async(std::launch::async, [&] { return FetchThroughLayer(server_.Url("/silent")); });
  auto halfInLayer =
      std::async(std::launch::async, [&] { return FetchThroughLayer(server_.Url("/half")); });

  ASSERT_TRUE(EndsWithin(silent, seconds(15)));
  EXPECT_TRUE(silent.get().empty());
  // WebRequest's failure shape is an empty body and the header buffer left as 5000 spaces.
  EXPECT_EQ(silentHeaders, Text(5000, ' '));
  ASSERT_TRUE(EndsWithin(silentInLayer, seconds(15)));
  const HttpTransferCause silentCause = silentInLayer.get().cause;
  EXPECT_EQ(silentCause.code, CURLE_OPERATION_TIMEDOUT);
  EXPECT_FALSE(silentCause.aborted);

  ASSERT_TRUE(EndsWithin(half, seconds(15)));
  // After the time-out, the part of the body already received is still returned together with its
  // head.
  EXPECT_EQ(AsString(half.get()), "first part");
  EXPECT_EQ(halfHeaders, kHeadOf100);
  ASSERT_TRUE(EndsWithin(halfInLayer, seconds(15)));
  const LayerFetch halfFetch = halfInLayer.get();
  // sent is false even though part of the body arrived; the cause is still the time-out.
  EXPECT_FALSE(halfFetch.sent);
  EXPECT_EQ(halfFetch.cause.code, CURLE_OPERATION_TIMEDOUT);
  EXPECT_EQ(halfFetch.body, "first part");
}

TEST_F(HttpStallTest, SlowButSteadyServerIsWaitedFor) {
  httpSettings_.SetTimeouts(std::chrono::milliseconds(2000), seconds(1));
  // The server keeps sending between its pauses, so the stall time-out must not end this transfer.
  EXPECT_EQ(AsString(WebRequest(server_.Url("/slow"))), std::string(3000, 's'));
}

TEST_F(HttpStallTest, AbortEndsTransfersInFlightAndLaterOnes) {
  // The abort stays in force for later calls until Lift is called at the end of this test.
  const AbortLifter lifter;
  auto stalled = std::async(std::launch::async, [&] { return WebRequest(server_.Url("/half")); });
  auto stalledInLayer =
      std::async(std::launch::async, [&] { return FetchThroughLayer(server_.Url("/half")); });
  // Both requests must have reached the server, so that the abort meets transfers already in
  // flight.
  ASSERT_TRUE(server_.WaitForRequests(2, seconds(10)));
  AbortAllTransfers();
  ASSERT_TRUE(EndsWithin(stalled, seconds(5)));
  ASSERT_TRUE(EndsWithin(stalledInLayer, seconds(5)));
  // Only the ending is checked here; this result is not compared with anything.
  stalled.get();
  const HttpTransferCause inFlight = stalledInLayer.get().cause;
  EXPECT_EQ(inFlight.code, CURLE_ABORTED_BY_CALLBACK);
  EXPECT_TRUE(inFlight.aborted);

  Text headers;
  EXPECT_TRUE(WebRequest(server_.Url("/page"), 0, {}, nullptr, nullptr, {}, &headers).empty());
  EXPECT_EQ(headers, Text(5000, ' '));
  const HttpTransferCause later = FetchThroughLayer(server_.Url("/page")).cause;
  EXPECT_EQ(later.code, CURLE_ABORTED_BY_CALLBACK);
  EXPECT_TRUE(later.aborted);
  // The count stays at 2, so the aborted later calls never reached the server.
  EXPECT_EQ(server_.RequestCount(), 2u);

  lifter.Lift();
  EXPECT_EQ(AsString(WebRequest(server_.Url("/page"))), "page");
}

}  // namespace
}  // namespace vorlane
