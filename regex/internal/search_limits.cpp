// SPDX-License-Identifier: MIT
#include "regex/internal/search_limits.h"

#include <time.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "regex/internal/regex_engine.h"

namespace vorlane {
namespace {

// Up to this much JIT stack for deep backtracking; beyond it the search runs in the interpreter.
constexpr std::size_t kJitStackStart = 32 * 1024;
constexpr std::size_t kJitStackMax = 4 * 1024 * 1024;

struct ThreadMatchResources {
  Pcre2JitStack jitStack;
  Pcre2MatchContext context;
};

// Without a JIT stack of its own the JIT uses a small one on the machine stack, and a search
// that outgrows it falls back to the interpreter, so a failed stack is no failed context.
Pcre2MatchContext MakeMatchContext(pcre2_jit_stack* jitStack) {
  Pcre2MatchContext context(pcre2_match_context_create(nullptr));
  if (!context) return context;
  pcre2_set_match_limit(context.get(), RegexEngine::kMatchLimit);
  // The interpreter keeps its backtracking on the heap, by default up to 20 GB.
  pcre2_set_heap_limit(context.get(), RegexEngine::kSearchMemoryCap / 1024);
  if (jitStack != nullptr) pcre2_jit_stack_assign(context.get(), nullptr, jitStack);
  return context;
}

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

pcre2_match_context* ThreadMatchContext() {
  thread_local ThreadMatchResources resources;
  if (!resources.context) {
    resources.jitStack.reset(pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr));
    resources.context = MakeMatchContext(resources.jitStack.get());
  }
  return resources.context.get();
}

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

CalloutInContext::CalloutInContext(pcre2_match_context* context, Callout callout, void* data)
    : context_(context) {
  pcre2_set_callout(context_, callout, data);
}

CalloutInContext::~CalloutInContext() { pcre2_set_callout(context_, nullptr, nullptr); }

BudgetInContext::BudgetInContext(pcre2_match_context* context, SearchBudget& budget)
    : CalloutInContext(context, StopWhenBudgetSpent, &budget) {}

namespace {

int StopAtAttemptCap(pcre2_callout_block* block, void* cap) {
  return static_cast<AttemptCap*>(cap)->Take(block->start_match) ? 0 : PCRE2_ERROR_CALLOUT;
}

}  // namespace

AttemptCapInContext::AttemptCapInContext(pcre2_match_context* context, AttemptCap& cap)
    : CalloutInContext(context, StopAtAttemptCap, &cap) {}

MatchLimitInContext::MatchLimitInContext(pcre2_match_context* context, std::size_t limit)
    : context_(context) {
  pcre2_set_match_limit(context_,
                        static_cast<std::uint32_t>(std::min<std::size_t>(limit, UINT32_MAX)));
}

MatchLimitInContext::~MatchLimitInContext() {
  pcre2_set_match_limit(context_, RegexEngine::kMatchLimit);
}

}  // namespace vorlane
