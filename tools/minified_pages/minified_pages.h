// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Pages served as one line, as many sites minify their HTML, in UTF-8. Their shape, not their
// size, is what makes a backtracking search of the program's patterns slow: every anchor or label
// that starts a match attempt without finishing it sends a lazy group on to the end of the line.
namespace vorlane::test {

// The address that OneLineListing links for advertisement `index`: `advertisementBase`, the index
// and ".html".
std::string OneLineListingAddress(std::string_view advertisementBase, int index);

// A listing page of one line: `advertisements` items, each linking OneLineListingAddress with the
// advertisement marker after it ("?type=d&pos=N"), then a footer of `footerLinks` links to other
// listings (cities, brands) without the marker.
std::string OneLineListing(std::string_view advertisementBase, int advertisements, int footerLinks);

// One line of `anchors` anchors, none followed by the advertisement marker, padded with spaces to
// `size` bytes (when the anchors take less).
std::string OneLineOfAnchors(int anchors, std::size_t size);

// An advertisement page of one line: the seller's contact block (`name`, `phone`), then a shop's
// second "联系人" label without a telephone part, then at least `markupSize` bytes of
// `<p><span>…</span>…</p>` paragraphs.
std::string OneLineAdvertisement(std::string_view name, std::string_view phone,
                                 std::size_t markupSize);

}  // namespace vorlane::test
