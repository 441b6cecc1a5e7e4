// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Advertisement pages of second-hand cars over many lines, in UTF-8, as the site serves them: for
// the tests, the benchmarks and the demo site alike. Pages minified into one line are in
// tools/minified_pages.
namespace vorlane::test {

// What an advertisement shows besides its seller's contact.
struct AdvertisementLook {
  std::string_view car = "大众朗逸 1.6L 自动";
  int descriptionLines = 0;  // paragraphs about the car before the contact
};

// An advertisement: the car in its title and heading, the description, then `contactBlock` (see
// testsupport/contact_block.h) in the page's contact section.
std::string AdvertisementPage(std::string_view contactBlock, const AdvertisementLook& look = {});

// The telephone number of made-up seller `id`: "138" and eight digits.
std::string SellerPhone(int id);

// Seller `id`'s advertisement as the benchmarks serve it, about 1.5 KB: a description of twelve
// lines, then the plain contact block of `name` and SellerPhone(id).
std::string SellerAdvertisementPage(std::string_view name, int id);

// The same seller in an advertisement of at least `size` bytes: the contact name near the top, a
// long description of paragraphs that start as the telephone's paragraph does, the telephone at
// the end.
std::string LongAdvertisementPage(std::string_view name, int id, std::size_t size);

}  // namespace vorlane::test
