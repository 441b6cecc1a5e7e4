// SPDX-License-Identifier: MIT
#include "harvest/harvest_worker.h"

#include <cstdint>
#include <string>
#include <utility>

#include "encoding/code_page.h"
#include "harvest/harvest_listing_page.h"
#include "harvest/worker_control.h"

#ifndef VORLANE_LISTING_HOST
#error "VORLANE_LISTING_HOST must name the site's host (host or host:port)"
#endif

namespace vorlane {

constexpr std::string_view ListingBaseUrl =
    "http://" VORLANE_LISTING_HOST "/bj/ershouche/?domain=bj&url=ershouche&d=&page=";

namespace {

// The listing page of worker number `number` is page `number` - 1, in plain decimal.
Text ListingPageUrl(const Text& listingBaseUrl, std::int32_t number) {
  Text url(listingBaseUrl);
  url += std::to_string(std::int64_t{number} - 1);
  return url;
}

// Takes the next number from the counter; the counter wraps rather than overflowing.
std::int32_t DrawNextNumber(std::atomic<std::int32_t>& pageCounter) {
  const auto previous = static_cast<std::uint32_t>(pageCounter.fetch_add(1));
  return static_cast<std::int32_t>(previous + 1u);
}

}  // namespace

void HarvestWorker(std::int32_t workerNumber, WorkerControl& control,
                   const HarvestContext& context) {
  const WorkerSafePointBinding binding(control);
  std::int32_t number = workerNumber;
  for (;;) {
    if (control.WaitSafely(context.settings.pageWait)) return;
    const Text listingAddress = ListingPageUrl(context.settings.listingBaseUrl, number);
    if (WorkerSafePoint()) return;
    // The previous page is gone before this one is fetched, and the fetched bytes before the
    // search: a worker never holds two pages at once.
    Text listingText = Utf8ToAnsi(FetchText(listingAddress));
    HarvestListingPage(std::move(listingText), WorkerSafePoint, context.rows);
    // A stopped worker leaves the counter alone, so the workers still running skip no page.
    if (control.StopRequested()) return;
    number = DrawNextNumber(context.pageCounter);
  }
}

}  // namespace vorlane
