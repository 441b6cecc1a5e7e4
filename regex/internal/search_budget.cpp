// SPDX-License-Identifier: MIT
#include "regex/internal/search_budget.h"

#include <time.h>

namespace vorlane {
namespace {

std::chrono::nanoseconds Now(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

class ThreadCpu final : public SearchClock {
 public:
  std::chrono::nanoseconds CpuTime() const override { return Now(CLOCK_THREAD_CPUTIME_ID); }
  // Served without a system call, at the price of lagging by up to a scheduler tick: fine for a
  // budget of a large part of a second.
  std::chrono::nanoseconds CoarseTime() const override { return Now(CLOCK_MONOTONIC_COARSE); }
};

}  // namespace

const SearchClock& ThreadCpuClock() {
  static const ThreadCpu clock;
  return clock;
}

SearchBudget::SearchBudget(std::chrono::nanoseconds limit, const SearchClock& clock)
    : clock_(clock),
      limit_(limit),
      cpuAtStart_(clock.CpuTime()),
      nextLook_(clock.CoarseTime() + limit) {}

// A thread spends its CPU time no faster than the clock runs, so after a look that finds part of
// the budget left, the next look waits until that much time has passed on the coarse clock.
bool SearchBudget::Spent() {
  if (spent_) return true;
  const std::chrono::nanoseconds now = clock_.CoarseTime();
  if (now < nextLook_) return false;
  const std::chrono::nanoseconds used = clock_.CpuTime() - cpuAtStart_;
  spent_ = used >= limit_;
  nextLook_ = now + (limit_ - used);
  return spent_;
}

}  // namespace vorlane
