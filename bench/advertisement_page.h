// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

namespace vorlane::bench {

// A made-up advertisement of a second-hand car in UTF-8, about 2 KB, whose contact block names
// `name` and a telephone number made from `id`.
std::string AdvertisementPage(const std::string& name, int id);

// The same seller in an advertisement of at least `size` bytes over many lines: the contact name
// near the top, a long description of paragraphs that start as the telephone's paragraph does,
// the telephone at the end.
std::string LongAdvertisementPage(const std::string& name, int id, std::size_t size);

}  // namespace vorlane::bench
