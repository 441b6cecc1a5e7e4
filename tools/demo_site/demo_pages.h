// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlane::demo {

inline constexpr int kLinksPerListingPage = 10;

// The target of a listing page without its page number.
inline constexpr std::string_view kListingTargetPrefix =
    "/bj/ershouche/?domain=bj&url=ershouche&d=&page=";

// Listing page `page`: kLinksPerListingPage anchors to advertisements on `hostAndPort`, in UTF-8.
std::string ListingPage(std::int64_t page, std::string_view hostAndPort);

// Advertisement `id` with a made-up seller, in UTF-8. Some have no contact block, some write their
// tags in capitals, some put the name and the telephone several lines apart.
std::string AdvertisementPage(std::int64_t id);

// The page number of a listing target ("/bj/ershouche/?domain=bj&url=ershouche&d=&page=12"), or
// nothing when the target is not a listing page.
std::optional<std::int64_t> ListingPageNumber(std::string_view target);

// The id of an advertisement target ("/ad/123.html" with or without a query), or nothing.
std::optional<std::int64_t> AdvertisementId(std::string_view target);

}  // namespace vorlane::demo
