// SPDX-License-Identifier: MIT
#include "regex/internal/default_search_limits.h"

#include <mutex>

namespace vorlane {
namespace {

// An engine is made once per search, so one lock then costs nothing beside the search.
std::mutex defaultsMutex;
SearchLimits defaults;  // guarded by defaultsMutex

}  // namespace

SearchLimits DefaultSearchLimits() {
  const std::lock_guard lock(defaultsMutex);
  return defaults;
}

void SetDefaultSearchLimits(const SearchLimits& limits) {
  const std::lock_guard lock(defaultsMutex);
  defaults = limits;
}

}  // namespace vorlane
