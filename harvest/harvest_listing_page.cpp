// SPDX-License-Identifier: MIT
#include "harvest/harvest_listing_page.h"

#include <utility>

#include "encoding/code_page.h"
#include "regex/regex_object.h"
#include "web/web_request.h"

namespace vorlane {

Text FetchText(const Text& url) { return TextFromBytes(WebRequest(url)); }

namespace {

// Both searches: case ignored, single line, every match, quote marker on. The page is handed
// over: the finder's wide copy of it (twice its size) replaces it as it is made.
bool SearchAll(RegexObject& finder, std::string_view pattern, Text&& page) {
  return finder.Create(Text(pattern), std::move(page), /*caseSensitive=*/false,
                       /*multiline=*/false, /*global=*/true, /*quoteMarker=*/true);
}

// Group 1 of every link in the listing, in page order, exactly as the page wrote it (a link is
// not completed against the listing's address). They are taken out at once so that the finder's
// wide copy of the listing is not held while the advertisements are fetched.
TextList LinkTargets(Text listing) {
  RegexObject linkFinder;
  if (!SearchAll(linkFinder, LinkPattern, std::move(listing))) return {};
  const std::int32_t linkCount = linkFinder.MatchCount();
  TextList targets;
  targets.reserve(static_cast<std::size_t>(linkCount));
  for (std::int32_t link = 1; link <= linkCount; ++link) {
    targets.push_back(linkFinder.SubMatchText(link, 1));
  }
  return targets;
}

struct Contact {
  Text name;
  Text phone;
};

// The first contact block of an advertisement page (empty texts without one). The page and the
// finder's copy of it are gone when it returns, before the next page is fetched.
Contact ContactOf(Text detailText) {
  RegexObject contactFinder;
  SearchAll(contactFinder, ContactPattern, std::move(detailText));
  return {contactFinder.SubMatchText(1, 1), contactFinder.SubMatchText(1, 2)};
}

}  // namespace

std::int32_t HarvestListingPage(Text listing, const SafePointCheck& safePoint, RowHandOver& rows) {
  return HarvestListingPage(std::move(listing), safePoint, rows, FetchText);
}

std::int32_t HarvestListingPage(Text listing, const SafePointCheck& safePoint, RowHandOver& rows,
                                const PageFetch& fetch) {
  const TextList links = LinkTargets(std::move(listing));
  const auto linkCount = static_cast<std::int32_t>(links.size());
  for (const Text& detailAddress : links) {
    if (safePoint()) return linkCount;
    // The converted page replaces the fetched one at once: never both held during the search.
    Text detailText = Utf8ToAnsi(fetch(detailAddress));
    const Contact contact = ContactOf(std::move(detailText));
    if (safePoint()) return linkCount;
    rows.AddRowAtTop(contact.name, contact.name, contact.phone);
  }
  return linkCount;
}

}  // namespace vorlane
