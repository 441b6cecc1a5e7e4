// SPDX-License-Identifier: MIT
#include "harvest/harvest_listing_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "harvest/tests/recording_rows.h"
#include "testsupport/advertisement_pages.h"
#include "testsupport/contact_block.h"
#include "testsupport/gbk_reference.h"
#include "testsupport/loopback_port.h"
#include "testsupport/test_http_routes.h"
#include "testsupport/test_http_server.h"

namespace vorlane {
namespace {

using test::AdvertisementPage;
using test::ContactBlock;
using test::ContactLayout;
using test::Gbk;
using test::RecordingRows;
using test::Row;

// Each search resumes after the inserted text, so a replacement is never scanned again. It is only
// called here with the non-empty placeholders "{origin}" and "{closed}".
void ReplaceAll(std::string& text, std::string_view from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The expected name fills both column 0 and column 1 of the recorded row; the phone fills column
// 2.
struct ExpectedRow {
  std::string name;  // UTF-8; columns 0 and 1
  std::string phone;
};

struct ListingCase {
  std::string label;
  // The listing page, UTF-8. "{origin}" stands for the site, "{closed}" for a port where nothing
  // listens.
  std::string listing;
  std::vector<std::pair<std::string, std::string>> advertisements;  // path, body
  // Rows are listed top first. Each link's row is added at the top, so the last link ends up
  // first: three links give the rows of ads 3, 2 and 1.
  std::vector<ExpectedRow> rowsTopFirst;
  // This is compared with the value that HarvestListingPage returns.
  int linksFound;
  // This counts advertisement fetches only, because the listing is handed over as text. A closed
  // port or a relative link reaches no advertisement route, so the count is 0.
  std::size_t advertisementRequests;  // as the site received them
};

// gtest prints a failing parameter through this operator, so only the label shows.
std::ostream& operator<<(std::ostream& out, const ListingCase& c) { return out << c.label; }

// The static vector is built once on the first call and shared by every instantiated test. In the
// cases, a repeated link is fetched twice and gives two rows. An href with no query, one in single
// quotes, or one with a newline before "type=d" counts as no link at all.
const std::vector<ListingCase>& ListingCases() {
  static const std::vector<ListingCase> cases = {
      {"ThreeLinksLastLinkOnTop",
       "<ul><li><a href=\"{origin}/ad/1.html?type=d&pos=0\">a</a></li>\n"
       "<li><a href=\"{origin}/ad/2.html?type=d&pos=1\">b</a></li>\n"
       "<li><a href=\"{origin}/ad/3.html?type=d&pos=2\">c</a></li></ul>",
       {{"/ad/1.html", AdvertisementPage(ContactBlock("赵一鸣", "13800001111"))},
        {"/ad/2.html", AdvertisementPage(ContactBlock("钱晓红", "15900002222"))},
        {"/ad/3.html", AdvertisementPage(ContactBlock("孙建军", "18600003333"))}},
       {{"孙建军", "18600003333"}, {"钱晓红", "15900002222"}, {"赵一鸣", "13800001111"}},
       3,
       3},
      {"DuplicateLinkGivesTwoRows",
       "<a href=\"{origin}/ad/7.html?type=d&pos=0\">x</a><a "
       "href=\"{origin}/ad/7.html?type=d&pos=0\">",
       {{"/ad/7.html", AdvertisementPage(ContactBlock("周先生", "13512345678"))}},
       {{"周先生", "13512345678"}, {"周先生", "13512345678"}},
       2,
       2},
      {"NoContactBlockGivesEmptyRow",
       "<a href=\"{origin}/ad/1.html?type=d&pos=0\">",
       {{"/ad/1.html", AdvertisementPage(test::kNoContactBlock)}},
       {{"", ""}},
       1,
       1},
      {"UnreachableAdvertisementGivesEmptyRow",
       "<a href=\"http://127.0.0.1:{closed}/ad/1.html?type=d&pos=0\">",
       {},
       {{"", ""}},
       1,
       0},
      {"ZeroByteBeforeContactGivesEmptyRow",
       "<a href=\"{origin}/ad/1.html?type=d&pos=0\">",
       {{"/ad/1.html", "<html>" + std::string(1, '\0') + ContactBlock("吴敏", "13912340000")}},
       {{"", ""}},
       1,
       1},
      {"TagsInCapitalsMatch",
       "<A HREF=\"{origin}/ad/1.html?TYPE=D&POS=0\">",
       {{"/ad/1.html",
         AdvertisementPage(ContactBlock("郑丽娟", "15011112222", ContactLayout::kCapitals))}},
       {{"郑丽娟", "15011112222"}},
       1,
       1},
      {"NameAndPhoneLinesApart",
       "<a href=\"{origin}/ad/1.html?type=d&pos=0\">",
       {{"/ad/1.html",
         AdvertisementPage(ContactBlock("冯海涛", "18733334444", ContactLayout::kLinesApart))}},
       {{"冯海涛", "18733334444"}},
       1,
       1},
      {"OnlyFirstContactBlockAndNoTrimming",
       "<a href=\"{origin}/ad/1.html?type=d&pos=0\">",
       {{"/ad/1.html", AdvertisementPage(ContactBlock(" 陈 静 ", " 186-0000-5555") +
                                         ContactBlock("何伟", "13100006666"))}},
       {{" 陈 静 ", " 186-0000-5555"}},
       1,
       1},
      {"RelativeLinkIsNotCompleted",
       "<a href=\"/ad/1.html?type=d&pos=0\">",
       {{"/ad/1.html", AdvertisementPage(ContactBlock("褚明", "13600007777"))}},
       {{"", ""}},
       1,
       0},
      {"AnchorsWithoutTypeMarkerGiveNothing",
       "<a href=\"{origin}/ad/1.html\">a</a>\n<a href='{origin}/ad/1.html?type=d&pos=0'>b</a>\n"
       "<a href=\"{origin}/ad/1.html?\ntype=d&pos=0\">c</a>",
       {{"/ad/1.html", AdvertisementPage(ContactBlock("卫国", "13700008888"))}},
       {},
       0,
       0},
      {"EmptyListing", "", {}, {}, 0, 0},
  };
  return cases;
}

class HarvestListingPageTest : public ::testing::TestWithParam<ListingCase> {
 protected:
  // Only the current case's advertisement paths are routed, and the server starts after they are
  // routed.
  void SetUp() override {
    for (const auto& [path, body] : GetParam().advertisements) {
      server_.Route(path, test::routes::Body(body));
    }
    ASSERT_TRUE(server_.Start());
  }

  // The placeholders are filled with the running server's origin and a free loopback port, and the
  // page is converted to GBK, the form HarvestListingPage takes. A port is drawn even for cases
  // without "{closed}".
  Text GbkListing() const {
    std::string listing = GetParam().listing;
    ReplaceAll(listing, "{origin}", server_.Origin());
    ReplaceAll(listing, "{closed}", std::to_string(test::FreeLoopbackPort()));
    return Gbk(listing);
  }

  test::TestHttpServer server_;
  RecordingRows rows_;
};

TEST_P(HarvestListingPageTest, AddsOneRowPerLinkAtTheTop) {
  const ListingCase& c = GetParam();
  const Text listing = GbkListing();
  // This checks that the converted listing is empty exactly when the UTF-8 listing is empty.
  ASSERT_EQ(listing.empty(), c.listing.empty());

  // The check never asks the worker to end, so every link found is fetched and gets a row.
  const int linksFound = HarvestListingPage(
      listing, [] { return false; }, rows_);

  EXPECT_EQ(linksFound, c.linksFound);
  std::vector<Row> expected;
  // Expected rows are converted to GBK the same way, so they compare byte for byte with what was
  // parsed.
  for (const ExpectedRow& row : c.rowsTopFirst) {
    const Text name = Gbk(row.name);
    expected.push_back({name, name, Gbk(row.phone)});
  }
  const std::vector<Row> actual = rows_.Rows();
  // The counts are asserted first, so a missing or extra row reports sizes before contents.
  ASSERT_EQ(actual.size(), expected.size());
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(server_.RequestCount(), c.advertisementRequests);
}

INSTANTIATE_TEST_SUITE_P(Listings, HarvestListingPageTest, ::testing::ValuesIn(ListingCases()),
                         [](const auto& testCase) { return testCase.param.label; });

// The two safe points of each link: before its fetch and before its row. Once one says the
// worker is to end, nothing more is fetched or added.
struct SafePointCase {
  // With two links there are four checks: 1 before fetch 1, 2 before row 1, 3 before fetch 2 and 4
  // before row 2. The counter is incremented before it is compared, so 0 never matches.
  int stopAtCheck;  // 1-based; 0: never
  std::size_t fetches;
  std::size_t rows;
};

class HarvestListingPageSafePointTest : public ::testing::TestWithParam<SafePointCase> {};

// Take stopAt 3 as an example. Check 1 is false, so ad 1 is fetched; check 2 is false, so its row
// is added; check 3 is true, so ad 2 is never fetched. That gives 1 fetch and 1 row.
TEST_P(HarvestListingPageSafePointTest, EndsAtTheSafePointThatSaysSo) {
  test::TestHttpServer server;
  server.Route("/ad/1.html", test::routes::Body(AdvertisementPage(ContactBlock("甲", "1"))));
  server.Route("/ad/2.html", test::routes::Body(AdvertisementPage(ContactBlock("乙", "2"))));
  ASSERT_TRUE(server.Start());
  // The query suffix is appended after each URL, because a link needs "type=d" to count.
  const Text listing = Gbk("<a href=\"" + server.Url("/ad/1.html") + "?type=d&pos=0\"><a href=\"" +
                           server.Url("/ad/2.html") + "?type=d&pos=1\">");
  RecordingRows rows;
  int checks = 0;
  const int stopAt = GetParam().stopAtCheck;

  // The number of links found is ignored here; only fetches and rows are checked.
  HarvestListingPage(
      listing, [&] { return ++checks == stopAt; }, rows);

  EXPECT_EQ(server.RequestCount(), GetParam().fetches);
  EXPECT_EQ(rows.Count(), GetParam().rows);
}

// The cases run from stopping at the first check up to never stopping, which gives both fetches
// and both rows.
INSTANTIATE_TEST_SUITE_P(Checks, HarvestListingPageSafePointTest,
                         ::testing::Values(SafePointCase{1, 0, 0}, SafePointCase{2, 1, 0},
                                           SafePointCase{3, 1, 1}, SafePointCase{4, 2, 1},
                                           SafePointCase{0, 2, 2}));

// The local server is started before each test, so any fetch has an address to reach.
class FetchTextTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }
  test::TestHttpServer server_;
};

// The sizes are compared first, so a body cut at its first zero byte shows as a shorter length:
// "before\0after" gives 6 bytes.
TEST_F(FetchTextTest, BodyBecomesTextUpToItsFirstZeroByte) {
  std::string longPage;
  while (longPage.size() < 60'000) longPage += "<p><span>联系人：</span>王先生<span></p>\n";
  struct Case {
    const char* what;
    std::string body;
    Text text;
  };
  // Bodies with zero bytes are built with explicit lengths, because the literal constructor would
  // stop at the zero.
  const Case cases[] = {
      {"a whole page", longPage, longPage},
      {"a zero byte in the middle", std::string("before\0after", 12), "before"},
      {"a zero byte first", std::string("\0rest", 5), ""},
      {"an empty body", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.Route("/page", test::routes::Body(c.body));
    const Text text = FetchText(server_.Url("/page"));
    ASSERT_EQ(text.size(), c.text.size());
    EXPECT_EQ(text, c.text);
  }
}

// The redirect costs two requests, and the second must be a bodiless GET for /page.
TEST_F(FetchTextTest, SendsAPlainGetAndFollowsRedirects) {
  server_.Route("/moved", test::routes::Redirect("/page"));
  server_.Route("/page", test::routes::Body("arrived"));
  EXPECT_EQ(FetchText(server_.Url("/moved")), "arrived");
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].requestLine, "GET /page HTTP/1.1");
  EXPECT_EQ(requests[1].body, "");
}

// A 500 response still yields its body. Unreachable, empty and malformed URLs all give empty text.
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
