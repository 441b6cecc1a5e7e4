// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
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
  std::chrono::steady_clock::time_point arrival;
};

// A local site of listing pages; the test routes them.
class ListingSite {
 public:
  test::TestHttpServer& Server() { return server_; }

  HarvestSettings Settings(std::chrono::milliseconds pageWait) const {
    return {.listingBaseUrl = server_.Url(kListingTarget), .pageWait = pageWait};
  }

  // Listing requests in order of arrival; a request to the listing path in any other form
  // counts with page -1, so that a malformed address cannot pass unseen.
  std::vector<ListingRequest> ListingRequests() const {
    std::vector<ListingRequest> listings;
    for (const test::ReceivedRequest& request : server_.Requests()) {
      if (request.Path() != kListingPath) continue;
      listings.push_back({ListingPageOf(request).value_or(-1), request.arrival});
    }
    return listings;
  }

  std::vector<std::int64_t> ListingPages() const {
    std::vector<std::int64_t> pages;
    for (const ListingRequest& request : ListingRequests()) pages.push_back(request.page);
    return pages;
  }

  bool WaitForListingRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (ListingRequests().size() < count) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Waits until no request has arrived for `quiet`; false when that does not happen in time.
  bool WaitUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::size_t seen = server_.RequestCount();
    auto quietSince = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      const std::size_t now = server_.RequestCount();
      if (now != seen) {
        seen = now;
        quietSince = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - quietSince >= quiet) {
        return true;
      }
    }
    return false;
  }

 private:
  test::TestHttpServer server_;
};

}  // namespace vorlane::test
