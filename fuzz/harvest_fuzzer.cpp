// SPDX-License-Identifier: MIT
// The harvest's extraction: a listing page and advertisement pages chosen by the fuzzer, through
// HarvestListingPage with the pages handed over in place of fetching them, and a safe point that
// may ask to stop at any of its calls. Checked: one fetch and one row per link (fewer after a
// stop), each link a target as the listing page wrote it, rows of name, name and telephone.
// Input: settings (counted), listing head, listing piece (repeated by a dial), then advertisement
// pages in UTF-8, zero-separated.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/result_list.h"
#include "encoding/code_page.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "harvest/harvest_listing_page.h"

namespace vorlane::fuzz {
namespace {

constexpr std::size_t kMaxListing = 1 << 18;
constexpr std::size_t kMaxPage = 1 << 18;
// All advertisement pages of one run together; after that a fetch fails (an empty page), so
// that a listing of thousands of links stays quick.
constexpr std::size_t kMaxFetchedBytes = 1 << 21;

struct Row {
  Text name;
  Text nameAgain;
  Text phone;
};

class RecordingRows final : public RowHandOver {
 public:
  void AddRowAtTop(const Text& column0, const Text& column1, const Text& column2) override {
    rows.push_back({column0, column1, column2});
  }
  std::vector<Row> rows;
};

Text LowerAscii(Text text) {
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return text;
}

// A GBK text that comes back the same from its UTF-16 form, so texts found in that form are
// its own bytes.
bool SurvivesUtf16(const Text& gbk) { return WideToMultiByte(GbkToWide(gbk), 936) == gbk; }

// The link stands in the listing as written: after `<a href="`, before `type=d&pos` (both in any
// letter case).
bool ListingHasLink(const Text& listing, const Text& lower, const Text& link) {
  const Text before = "<a href=\"";
  const Text after = "type=d&pos";
  for (std::size_t at = lower.find(before); at != Text::npos; at = lower.find(before, at + 1)) {
    const std::size_t linkAt = at + before.size();
    if (listing.compare(linkAt, link.size(), link) == 0 &&
        lower.compare(linkAt + link.size(), after.size(), after) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace
}  // namespace vorlane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlane;
  using namespace vorlane::fuzz;
  FuzzFields fields(data, size);
  Dials dials(fields.NextCounted(), ScaleOf(data, size));
  Text listing = fields.Next();
  listing += Repeated(fields.Next(), dials.Repeats(), kMaxListing);
  TextList pages;
  while (!fields.Done() && pages.size() < 16) {
    Text page = fields.Next();
    page = Repeated(page, dials.Repeats(), kMaxPage);
    pages.push_back(std::move(page));
  }
  // The safe point asks to stop at this call, counting from 1; 0: never.
  const std::size_t stopAt = dials.Byte() % 4 == 0 ? dials.Word() : 0;

  std::size_t safePointCalls = 0;
  const SafePointCheck safePoint = [&] { return ++safePointCalls == stopAt; };
  TextList fetched;
  std::size_t fetchedBytes = 0;
  const PageFetch fetch = [&](const Text& url) {
    fetched.push_back(url);
    if (pages.empty()) return Text();
    const Text& page = pages[(fetched.size() - 1) % pages.size()];
    fetchedBytes += page.size();
    return fetchedBytes <= kMaxFetchedBytes ? page : Text();
  };
  RecordingRows rows;
  const std::int32_t links = HarvestListingPage(listing, safePoint, rows, fetch);

  FUZZ_CHECK(links >= 0);
  // Two safe points a link, one before its fetch and one before its row.
  const std::size_t plannedCalls = 2 * static_cast<std::size_t>(links);
  const bool stopped = stopAt >= 1 && stopAt <= plannedCalls;
  FUZZ_CHECK(safePointCalls == (stopped ? stopAt : plannedCalls));
  FUZZ_CHECK(fetched.size() == (stopped ? stopAt / 2 : links));
  FUZZ_CHECK(rows.rows.size() == (stopped ? (stopAt - 1) / 2 : links));
  const bool listingIsWhole = SurvivesUtf16(listing);
  const Text lowerListing = LowerAscii(listing);
  for (std::size_t i = 0; i < fetched.size(); ++i) {
    FUZZ_CHECK(fetched[i].find('\n') == Text::npos);
    // A few links at each end: each look walks the whole listing.
    if (listingIsWhole && (i < 8 || i + 8 >= fetched.size())) {
      FUZZ_CHECK(ListingHasLink(listing, lowerListing, fetched[i]));
    }
  }
  const Text contactLabel = "\xC1\xAA\xCF\xB5\xC8\xCB\xA3\xBA";  // 联系人：
  std::vector<bool> pageHasLabel;
  for (const Text& page : pages)
    pageHasLabel.push_back(Utf8ToAnsi(page).find(contactLabel) != Text::npos);
  for (std::size_t i = 0; i < rows.rows.size(); ++i) {
    const Row& row = rows.rows[i];
    FUZZ_CHECK(row.name == row.nameAgain);
    FUZZ_CHECK(row.name.find('\n') == Text::npos && row.phone.find('\n') == Text::npos);
    // Without the contact block's label the page gives two empty cells.
    if (pages.empty() || !pageHasLabel[i % pages.size()]) {
      FUZZ_CHECK(row.name.empty() && row.phone.empty());
    }
  }
  return 0;
}
