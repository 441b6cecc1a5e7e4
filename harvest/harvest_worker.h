// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/result_list.h"
#include "common/text_types.h"
#include "harvest/worker_clock.h"
#include "harvest/worker_control.h"

namespace vorlane {

// The listing pages' address without the page number: "http://", the site's host fixed at build
// time, and the listing path ending in "page=".
extern const std::string_view ListingBaseUrl;

// The program's wait before each listing page.
inline constexpr std::chrono::milliseconds kListingPageWait{1000};

// Where and how often the workers fetch listing pages. The program always uses the defaults; tests
// point the workers at a local site, shorten the wait or let it pass on a clock of their own.
struct HarvestSettings {
  Text listingBaseUrl = Text(ListingBaseUrl);
  std::chrono::milliseconds pageWait = kListingPageWait;
  std::shared_ptr<WorkerClock> clock = SteadyWorkerClock();
};

// What all workers of one collection control share.
struct HarvestContext {
  std::atomic<std::int32_t>& pageCounter;
  RowHandOver& rows;
  HarvestSettings settings;
};

// The routine of one worker thread, number 1, 2 or 3: walks the listing pages from page
// `workerNumber` - 1 on, one page after each wait, drawing the next page number from the shared
// counter. It returns only once `control` has been told to stop.
void HarvestWorker(std::int32_t workerNumber, WorkerControl& control,
                   const HarvestContext& context);

}  // namespace vorlane
