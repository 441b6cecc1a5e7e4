// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harvest/harvest_worker.h"
#include "testsupport/test_http_server.h"

namespace vorlane::test {

inline constexpr std::string_view kListingPath = "/bj/ershouche/";
inline constexpr std::string_view kListingTarget =
    "/bj/ershouche/?domain=bj&url=ershouche&d=&page=";

// The page number of a listing request whose target is exactly the listing target and a plain
// decimal number.
inline std::optional<std::int64_t> ListingPageOf(const test::ReceivedRequest& request) {
  const std::string& target = request.target;
  if (!target.starts_with(kListingTarget) || target.size() == kListingTarget.size()) {
    return std::nullopt;
  }
  const std::string digits = target.substr(kListingTarget.size());
  if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return std::stoll(digits);
}

struct ListingRequest {
  std::int64_t page;
};

// A local site of listing pages; the test routes them.
class ListingSite {
 public:
  test::TestHttpServer& Server() { return server_; }

  HarvestSettings Settings(std::chrono::milliseconds pageWait,
                           std::shared_ptr<WorkerClock> clock = SteadyWorkerClock()) const {
    return {.listingBaseUrl = server_.Url(kListingTarget),
            .pageWait = pageWait,
            .clock = std::move(clock)};
  }

  // Listing requests in order of arrival; a request to the listing path in any other form
  // counts with page -1, so that a malformed address cannot pass unseen.
  std::vector<ListingRequest> ListingRequests() const {
    std::vector<ListingRequest> listings;
    for (const test::ReceivedRequest& request : server_.Requests()) {
      if (request.Path() != kListingPath) continue;
      listings.push_back({ListingPageOf(request).value_or(-1)});
    }
    return listings;
  }

  std::vector<std::int64_t> ListingPages() const {
    std::vector<std::int64_t> pages;
    for (const ListingRequest& request : ListingRequests()) pages.push_back(request.page);
    return pages;
  }

  // Waits until at least `count` listing requests have arrived; false on time-out.
  bool WaitForListingRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const std::size_t seen = server_.RequestCount();
      if (ListingRequests().size() >= count) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left <= std::chrono::milliseconds(0) || !server_.WaitForRequests(seen + 1, left)) {
        return ListingRequests().size() >= count;
      }
    }
  }

 private:
  test::TestHttpServer server_;
};

}  // namespace vorlane::test
