// SPDX-License-Identifier: MIT
#include "regex/search_budget.h"

#include <time.h>

namespace vorlane {
namespace {

std::chrono::nanoseconds Now(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Served without a system call, a few nanoseconds a reading, at the price of lagging by up to a
// scheduler tick: fine for a budget of a large part of a second.
std::chrono::nanoseconds CoarseNow() { return Now(CLOCK_MONOTONIC_COARSE); }

std::chrono::nanoseconds ThreadCpuNow() { return Now(CLOCK_THREAD_CPUTIME_ID); }

}  // namespace

SearchBudget::SearchBudget(std::chrono::nanoseconds cpuTime)
    : limit_(cpuTime), cpuAtStart_(ThreadCpuNow()), nextLook_(CoarseNow() + cpuTime) {}

// A thread spends its CPU time no faster than the clock runs, so after a look that finds part of
// the budget left, the next look waits until that much time has passed on the coarse clock.
bool SearchBudget::Spent() {
  if (spent_) return true;
  const std::chrono::nanoseconds now = CoarseNow();
  if (now < nextLook_) return false;
  const std::chrono::nanoseconds used = ThreadCpuNow() - cpuAtStart_;
  spent_ = used >= limit_;
  nextLook_ = now + (limit_ - used);
  return spent_;
}

int StopWhenBudgetSpent(pcre2_callout_block* /*block*/, void* budget) {
  return static_cast<SearchBudget*>(budget)->Spent() ? PCRE2_ERROR_CALLOUT : 0;
}

BudgetInContext::BudgetInContext(pcre2_match_context* context, SearchBudget& budget)
    : context_(context) {
  pcre2_set_callout(context_, StopWhenBudgetSpent, &budget);
}

BudgetInContext::~BudgetInContext() { pcre2_set_callout(context_, nullptr, nullptr); }

}  // namespace vorlane
