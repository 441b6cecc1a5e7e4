// SPDX-License-Identifier: MIT
#pragma once

#include "common/text_types.h"

namespace vorlane::bench {

inline constexpr int kListingPageLinks = 2000;

// A listing page of 1 MiB in GBK as the site writes it, over many lines: kListingPageLinks items
// with Chinese titles and prices, each with one advertisement link, between navigation links that
// do not match. Made once.
const Text& ListingPage();

}  // namespace vorlane::bench
