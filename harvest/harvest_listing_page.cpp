// SPDX-License-Identifier: MIT
#include "harvest/harvest_listing_page.h"

#include "encoding/code_page.h"
#include "regex/regex_object.h"
#include "web/web_request.h"

namespace vorlane {

Text FetchText(const Text& url) { return TextFromBytes(WebRequest(url)); }

namespace {

// Both searches: case ignored, single line, every match, quote marker on.
bool SearchAll(RegexObject& finder, std::string_view pattern, const Text& text) {
  return finder.Create(Text(pattern), text, /*caseSensitive=*/false, /*multiline=*/false,
                       /*global=*/true, /*quoteMarker=*/true);
}

}  // namespace

std::int32_t HarvestListingPage(const Text& listing, const SafePointCheck& safePoint,
                                RowHandOver& rows) {
  return HarvestListingPage(listing, safePoint, rows, FetchText);
}

std::int32_t HarvestListingPage(const Text& listing, const SafePointCheck& safePoint,
                                RowHandOver& rows, const PageFetch& fetch) {
  RegexObject linkFinder;
  RegexObject contactFinder;
  if (!SearchAll(linkFinder, LinkPattern, listing)) return 0;
  const std::int32_t linkCount = linkFinder.MatchCount();
  Text detailText;
  for (std::int32_t link = 1; link <= linkCount; ++link) {
    if (safePoint()) return linkCount;
    // The link goes to the request exactly as the page wrote it, without completing it.
    const Text detailAddress = linkFinder.SubMatchText(link, 1);
    detailText = Utf8ToAnsi(fetch(detailAddress));
    SearchAll(contactFinder, ContactPattern, detailText);
    const Text name = contactFinder.SubMatchText(1, 1);
    const Text phone = contactFinder.SubMatchText(1, 2);
    if (safePoint()) return linkCount;
    rows.AddRowAtTop(name, name, phone);
  }
  return linkCount;
}

}  // namespace vorlane
