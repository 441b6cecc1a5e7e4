// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

#include "regex/internal/search_budget.h"

namespace vorlane {

// A search clock that moves only as the test says: by `step` at every reading, so that a budget
// runs out after a number of looks that the test chooses; with no step it stands still and no
// budget runs out, however slow the build.
class TestSearchClock final : public SearchClock {
 public:
  explicit TestSearchClock(std::chrono::nanoseconds step = {}) : step_(step) {}

  std::chrono::nanoseconds CpuTime() const override { return now_ += step_; }
  std::chrono::nanoseconds CoarseTime() const override { return now_ += step_; }

 private:
  std::chrono::nanoseconds step_;
  mutable std::chrono::nanoseconds now_{};
};

}  // namespace vorlane
