// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_types.h"

// Listing pages of second-hand cars over many lines, as the site serves them: for the tests, the
// benchmarks and the demo site alike. Pages minified into one line are in tools/minified_pages.
namespace vorlane::test {

// One advertisement a listing links: its address, and the anchor's text.
struct ListingLink {
  std::string address;
  std::string text = "车";
};

// A listing page in UTF-8: one item per link, each address followed by the advertisement marker
// ("?type=d&pos=" and the link's index), under `title`.
std::string ListingPage(const std::vector<ListingLink>& links,
                        std::string_view title = "北京二手车");

inline constexpr int kMebibyteListingLinks = 2000;

// A listing page of 1 MiB of UTF-8 (870 KiB once in GBK, as it is kept), over many lines:
// kMebibyteListingLinks items with Chinese titles, descriptions and prices, each with one
// advertisement link in upper-case tags, after a navigation link that is no advertisement. Made
// once.
const Text& MebibyteListingPage();
// The same page minified into one line, as many sites serve it. Made once.
const Text& MebibyteListingPageOnOneLine();

// Listing text without advertisement links, in UTF-8, of at most `size` bytes and ending on an
// ASCII character: markup, numbers and addresses in ASCII around Chinese titles, names and prices
// ("万元" in every item).
std::string ListingOfWords(std::size_t size);

}  // namespace vorlane::test
