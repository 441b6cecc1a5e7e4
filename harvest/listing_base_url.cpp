// SPDX-License-Identifier: MIT
#include "harvest/listing_base_url.h"

#ifndef VORLANE_LISTING_HOST
#error "VORLANE_LISTING_HOST must name the site's host (host or host:port)"
#endif

namespace vorlane {

// The adjacent literals join with the build-time host; ListingPageUrl appends the decimal page
// number after "page=".
constexpr std::string_view ListingBaseUrl =
    "http://" VORLANE_LISTING_HOST "/bj/ershouche/?domain=bj&url=ershouche&d=&page=";

}  // namespace vorlane
