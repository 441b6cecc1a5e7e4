// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string_view>
#include <thread>
#include <vector>

#include "testsupport/test_http_routes.h"
#include "testsupport/test_http_server.h"
#include "web/tests/http_test_support.h"
#include "web/web_request.h"

namespace vorlane {
namespace {

using test::ReceivedRequest;
using test::TestHttpServer;
using test::TestResponse;
using ::testing::ElementsAre;
namespace routes = test::routes;

// The automatic store: what one request was told to keep, the next one sends, whichever thread
// makes it.
class HttpCookieStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own path prefix. Cookies set with "Path=" that prefix are sent only to
    // routes under it, so the store kept across tests does not mix their cookies.
    jar_ = test::UniqueCookiePath();
    // /set?name=value answers with that cookie, kept under this test's path.
    server_.Route(jar_ + "/set", [jar = jar_](const ReceivedRequest& request) {
      // The query string becomes the Set-Cookie value verbatim, so a URL like
      // "/set?gone=x;Max-Age=0" can carry attributes as well.
      return TestResponse{
          200, {}, {{"Set-Cookie", request.Query() + "; Path=" + jar}}, "set", false};
    });
    server_.Route(jar_ + "/echo", routes::Echo());
    ASSERT_TRUE(server_.Start());
  }

  // The pairs of the Cookie line sent to this path, sorted: the order is libcurl's choice.
  std::vector<std::string> CookiesSentTo(const std::string& path) {
    // The count taken before the request makes requests[before] the one just sent. "(no request)"
    // turns a missing request into a readable mismatch instead of an index error.
    const std::size_t before = server_.RequestCount();
    WebRequest(server_.Url(jar_ + path));
    const auto requests = server_.Requests();
    if (requests.size() <= before) return {"(no request)"};
    std::vector<std::string> pairs;
    const std::string cookieLine = requests[before].Header("Cookie");
    std::string_view line = cookieLine;
    // The Cookie line is split on "; ". When no separator is left, find gives npos: substr takes
    // the rest, and remove_prefix empties the view. For example, "b=2; a=1" gives "b=2" and "a=1".
    while (!line.empty()) {
      const auto end = line.find("; ");
      pairs.emplace_back(line.substr(0, end));
      line.remove_prefix(end == std::string_view::npos ? line.size() : end + 2);
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  }

  std::string jar_;
  TestHttpServer server_;
};

TEST_F(HttpCookieStoreTest, CookiesOfOneCallAreSentByTheNext) {
  Text returned;
  // The fifth argument receives the cookies of this answer, as the next line checks.
  WebRequest(server_.Url(jar_ + "/set?sid=abc"), 0, {}, nullptr, &returned);
  EXPECT_EQ(returned, "sid=abc");  // the store keeps it, and the caller still sees it
  WebRequest(server_.Url(jar_ + "/set?lang=zh"));
  EXPECT_THAT(CookiesSentTo("/echo"), ElementsAre("lang=zh", "sid=abc"));
  // Setting "sid" again replaces its stored value instead of adding a second "sid" pair.
  WebRequest(server_.Url(jar_ + "/set?sid=new"));
  EXPECT_THAT(CookiesSentTo("/echo"), ElementsAre("lang=zh", "sid=new"));
}

TEST_F(HttpCookieStoreTest, StoreIsSharedAcrossThreads) {
  // Each thread is joined before the next starts, so the echo request runs on another thread only
  // after the set has finished. Only a store shared between the threads can pass.
  std::thread([&] { WebRequest(server_.Url(jar_ + "/set?from=first")); }).join();
  std::vector<std::string> seen;
  std::thread([&] { seen = CookiesSentTo("/echo"); }).join();
  EXPECT_THAT(seen, ElementsAre("from=first"));
}

TEST_F(HttpCookieStoreTest, ThreadsUpdateTheStoreSideBySide) {
  constexpr int kThreads = 3;
  constexpr int kRounds = 15;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread sets its own name and reads it back through the echo. A count above zero means
    // this thread's newest value was lost or not sent.
    threads.emplace_back([&, t] {
      std::string name(1, 'w');
      name += std::to_string(t);
      for (int round = 0; round < kRounds; ++round) {
        const std::string pair = name + "=" + std::to_string(round);
        WebRequest(server_.Url(jar_ + "/set?" + pair));
        const Bytes echo = WebRequest(server_.Url(jar_ + "/echo"));
        if (std::string(echo.begin(), echo.end()).find(pair) == std::string::npos) {
          ++mismatches[t];
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
  // With 15 rounds numbered from 0, the last value each thread set is 14.
  EXPECT_THAT(CookiesSentTo("/echo"), ElementsAre("w0=14", "w1=14", "w2=14"));
}

TEST_F(HttpCookieStoreTest, RequestsThatRunAtOnceKeepEachOthersCookies) {
  // The slow request holds its answer until the quick one has set its cookie and ended.
  std::promise<void> quickDone;
  std::shared_future<void> released = quickDone.get_future().share();
  // The handler blocks on the shared future, so /slow answers only after quick has finished. Its
  // Set-Cookie then arrives last and must not erase quick=1, which was stored while it was in
  // flight.
  server_.Route(jar_ + "/slow", [jar = jar_, released](const ReceivedRequest&) {
    released.wait();
    return TestResponse{200, {}, {{"Set-Cookie", "slow=1; Path=" + jar}}, "slow", false};
  });
  WebRequest(server_.Url(jar_ + "/set?old=1"));
  std::thread slow([&] { WebRequest(server_.Url(jar_ + "/slow")); });
  // Two requests, /set?old=1 and /slow, must have reached the server. Only then is the slow one
  // surely in flight before quick starts.
  ASSERT_TRUE(server_.WaitForRequests(2, std::chrono::seconds(10)));
  WebRequest(server_.Url(jar_ + "/set?quick=1"));
  quickDone.set_value();
  slow.join();
  EXPECT_THAT(CookiesSentTo("/echo"), ElementsAre("old=1", "quick=1", "slow=1"));
}

TEST_F(HttpCookieStoreTest, DeletedCookieLeavesTheStoreAndSuppliedCookiesNeverEnterIt) {
  WebRequest(server_.Url(jar_ + "/set?keep=1"));
  WebRequest(server_.Url(jar_ + "/set?gone=1"));
  // "Max-Age=0" expires "gone", so it must leave the store.
  WebRequest(server_.Url(jar_ + "/set?gone=x;Max-Age=0"));
  Text mine = "caller=1";
  // The fourth argument is the caller's own cookie string. It comes back with the answer's pair
  // ahead of "caller=1", while neither pair is sent to /echo afterwards.
  WebRequest(server_.Url(jar_ + "/set?mine=1"), 0, {}, &mine);
  EXPECT_EQ(mine, "mine=1; caller=1");
  EXPECT_THAT(CookiesSentTo("/echo"), ElementsAre("keep=1"));
}

}  // namespace
}  // namespace vorlane
