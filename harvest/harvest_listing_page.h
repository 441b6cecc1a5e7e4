// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "common/result_list.h"
#include "common/text_types.h"

namespace vorlane {

// The body of a GET of `url` with the default request headers, cookies left to the HTTP layer,
// redirects followed and a direct connection: the bytes before its first zero byte. Every
// failure gives the empty text.
Text FetchText(const Text& url);

// Links to advertisements in a listing page, GBK. "#引号" (D2 FD BA C5) stands for the double quote
// and is replaced by the regex object's quote marker option.
//   <a href=#引号(.*?)?type=d&pos
inline constexpr std::string_view LinkPattern = "<a href=#\xD2\xFD\xBA\xC5(.*?)?type=d&pos";

// The seller's contact name and telephone in an advertisement page, GBK; both colons are the
// full-width one (A3 BA).
//   <p><span>联系人：</span>(.*?)<span>[\s\S]*?<p><span>电话：</span><span>(.*?)</span></p>
inline constexpr std::string_view ContactPattern =
    "<p><span>\xC1\xAA\xCF\xB5\xC8\xCB\xA3\xBA</span>(.*?)<span>[\\s\\S]*?"
    "<p><span>\xB5\xE7\xBB\xB0\xA3\xBA</span><span>(.*?)</span></p>";

// True when the calling worker is to end; waits while it is paused.
using SafePointCheck = std::function<bool()>;

// The text of the page at an address: FetchText, or what a fuzz target puts in its place.
using PageFetch = std::function<Text(const Text& url)>;

// Fetches every advertisement linked from the GBK `listing` and adds one row per link at the top
// of the result list: contact name, contact name, telephone (empty cells when the advertisement
// cannot be fetched or has no contact block). Returns the number of links found. Returns early,
// adding nothing more, once `safePoint` says the worker is to end. The listing is taken by value
// so that a worker can hand its page over and have it released once its links are out.
std::int32_t HarvestListingPage(Text listing, const SafePointCheck& safePoint, RowHandOver& rows);

// The same with the advertisement pages taken from `fetch`.
std::int32_t HarvestListingPage(Text listing, const SafePointCheck& safePoint, RowHandOver& rows,
                                const PageFetch& fetch);

}  // namespace vorlane
