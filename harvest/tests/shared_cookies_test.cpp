// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "harvest/collection_control.h"
#include "harvest/tests/listing_site.h"
#include "harvest/tests/patience.h"
#include "harvest/tests/recording_rows.h"
#include "testsupport/advertisement_pages.h"
#include "testsupport/contact_block.h"
#include "testsupport/listing_pages.h"
#include "testsupport/test_http_routes.h"
#include "web/http_lifecycle.h"
#include "web/web_request.h"

namespace vorlane {
namespace {

using namespace std::chrono_literals;

bool HasCookie(const test::ReceivedRequest& request, const std::string& pair) {
  return request.Header("Cookie").find(pair) != std::string::npos;
}

// The three workers share one cookie store: a site that gives every visitor a cookie on its
// listing pages, and shows its sellers only to visitors who send it back, gives every worker
// its sellers, whichever worker was given the cookie. Each listing page also sets a cookie of
// its own, which must reach the store beside the others' although the workers set them at once.
TEST(SharedCookiesTest, ThreeWorkersKeepAndSendTheCookiesTheSiteSets) {
  test::ListingSite site;
  auto& server = site.Server();
  const std::string seller = test::AdvertisementPage(test::ContactBlock("林先生", "13000000000"));
  const std::string stranger = test::AdvertisementPage(test::kNoContactBlock);
  server.RoutePrefix("/ad/", [seller, stranger](const test::ReceivedRequest& request) {
    return test::TestResponse{200, {}, {}, HasCookie(request, "visitor=1") ? seller : stranger};
  });
  ASSERT_TRUE(server.Start());
  const std::string listing = test::ListingPage({{server.Url("/ad/1.html")}});
  server.Route(std::string(test::kListingPath), [listing](const test::ReceivedRequest& request) {
    const std::string page = std::to_string(test::ListingPageOf(request).value_or(-1));
    return test::TestResponse{
        200,
        {},
        {{"Set-Cookie", "visitor=1; Path=/"}, {"Set-Cookie", "page" + page + "=seen; Path=/"}},
        listing};
  });
  auto rows = std::make_shared<test::RecordingRows>();
  CollectionControl control(rows, site.Settings(0ms));

  control.OnStartClicked();
  const bool enoughRows = rows->WaitForCount(30, test::kPatience);
  control.OnStopClicked();
  {
    const AbortLifter abortLifter;
    EXPECT_TRUE(control.EndAllWorkers(test::kPatience));
  }

  ASSERT_TRUE(enoughRows);
  for (const auto& row : rows->Rows()) EXPECT_EQ(row.column2, "13000000000") << row;
  const auto requests = server.Requests();
  WebRequest(server.Url("/ad/check"));
  const std::string sentAtEnd = server.Requests().back().Header("Cookie");
  // A listing request followed by another request on its connection was answered whole, so the
  // cookie it was given is in the store, whichever worker had it and whatever ran beside it.
  std::size_t answered = 0;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    if (requests[i].Path() != test::kListingPath) continue;
    const bool followed = std::any_of(requests.begin() + i + 1, requests.end(), [&](const auto& r) {
      return r.connection == requests[i].connection;
    });
    if (!followed) continue;
    ++answered;
    const std::string pair = "page" + std::to_string(test::ListingPageOf(requests[i]).value_or(-1));
    EXPECT_THAT(sentAtEnd, ::testing::HasSubstr(pair + "=seen"));
  }
  EXPECT_GE(answered, 3u);
}

}  // namespace
}  // namespace vorlane
