// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace vorlane {

// The listing pages' address without the page number: "http://", the site's host fixed at build
// time, and the listing path ending in "page=".
extern const std::string_view ListingBaseUrl;

}  // namespace vorlane
