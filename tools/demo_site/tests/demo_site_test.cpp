// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "encoding/code_page.h"
#include "harvest/harvest_listing_page.h"
#include "testsupport/test_http_server.h"
#include "tools/demo_site/demo_pages.h"
#include "tools/demo_site/demo_routes.h"
#include "web/http_lifecycle.h"

namespace vorlane {
namespace {

// One handed-over row: the first two columns are expected to hold the same name.
struct Row {
  Text name;
  Text nameAgain;
  Text phone;
};

class RowsInOrder : public RowHandOver {
 public:
  // Puts each row at the front, so the vector ends up in the reverse of hand-over order.
  void AddRowAtTop(const Text& column0, const Text& column1, const Text& column2) override {
    rows.insert(rows.begin(), {column0, column1, column2});
  }
  std::vector<Row> rows;
};

// Eleven ASCII digits starting with '1', the shape PhoneNumber builds.
bool IsMobileNumber(const Text& phone) {
  return phone.size() == 11 && phone[0] == '1' &&
         std::all_of(phone.begin(), phone.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first listing page, harvested as a worker would: a row for each of its advertisements,
// filled for every layout but the one without a contact block.
TEST(DemoSiteTest, FirstListingPageGivesItsSellers) {
  // Called before the first request.
  HttpGlobalInit();
  test::TestHttpServer server;
  ASSERT_TRUE(server.Start());
  // The routes get the started server's own host and port, so the listing's links lead back to it.
  demo::AddDemoRoutes(server, server.HostAndPort());
  const Text listing =
      Utf8ToAnsi(FetchText(server.Url("/bj/ershouche/?domain=bj&url=ershouche&d=&page=0")));
  RowsInOrder rows;

  // The harvest is expected to report one row per link, ten in all.
  EXPECT_EQ(HarvestListingPage(
                listing, [] { return false; }, rows),
            demo::kLinksPerListingPage);

  ASSERT_EQ(rows.rows.size(), static_cast<std::size_t>(demo::kLinksPerListingPage));
  int filled = 0;
  for (std::size_t top = 0; top < rows.rows.size(); ++top) {
    // Top 0 is id 10 and top 9 is id 1.
    const int id = demo::kLinksPerListingPage - static_cast<int>(top);  // the last link is on top
    const Row& row = rows.rows[top];
    SCOPED_TRACE("advertisement " + std::to_string(id));
    EXPECT_EQ(row.name, row.nameAgain);
    // Among ids 1 to 10 only 4 has id % 7 == 4, so exactly one row stays empty and nine are
    // filled.
    if (id % 7 == 4) {
      EXPECT_TRUE(row.name.empty() && row.phone.empty());
      continue;
    }
    // Two GBK characters take four bytes.
    EXPECT_GE(row.name.size(), 4u);  // two or three GBK characters
    EXPECT_TRUE(IsMobileNumber(row.phone)) << row.phone;
    ++filled;
  }
  EXPECT_EQ(filled, demo::kLinksPerListingPage - 1);
}

TEST(DemoSiteTest, TargetsAreParsedStrictly) {
  EXPECT_EQ(demo::ListingPageNumber("/bj/ershouche/?domain=bj&url=ershouche&d=&page=12"), 12);
  // An empty page number is refused.
  EXPECT_EQ(demo::ListingPageNumber("/bj/ershouche/?domain=bj&url=ershouche&d=&page="),
            std::nullopt);
  // The target lacks the full listing prefix.
  EXPECT_EQ(demo::ListingPageNumber("/bj/ershouche/?page=1"), std::nullopt);
  // A bare '?' is cut along with any query.
  EXPECT_EQ(demo::AdvertisementId("/ad/35.html?"), 35);
  EXPECT_EQ(demo::AdvertisementId("/ad/35.html"), 35);
  EXPECT_EQ(demo::AdvertisementId("/ad/x.html"), std::nullopt);
  // The minus sign parses but the negative value is refused.
  EXPECT_EQ(demo::AdvertisementId("/ad/-1.html"), std::nullopt);
}

}  // namespace
}  // namespace vorlane
