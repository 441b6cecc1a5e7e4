// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include "regex/internal/pcre2_pattern.h"
#include "regex/internal/search_budget.h"

namespace vorlane {

// PCRE2's match context and the callouts through which a search's limits reach inside a
// pcre2_match call.

// The calling thread's match context: the match and heap limits, and the thread's own JIT stack,
// made on first use and freed when the thread ends. Every engine on a thread shares them, since a
// thread runs one search at a time; an engine asks at each search, so a copy used on another thread
// gets that thread's stack. Null when PCRE2 cannot allocate the context.
pcre2_match_context* ThreadMatchContext();

// The callout the engine places at the start of every pattern: the search goes on while its
// budget (the callout data, a SearchBudget) lasts and ends with PCRE2_ERROR_CALLOUT once spent.
int StopWhenBudgetSpent(pcre2_callout_block* block, void* budget);

// Gives the calling thread's match context a callout for the life of this object: searches in
// that time call it at every start position. The context is shared by the thread's searches,
// which run one at a time, so the callout is taken out again when the search ends.
class CalloutInContext {
 public:
  using Callout = int (*)(pcre2_callout_block*, void*);
  CalloutInContext(pcre2_match_context* context, Callout callout, void* data);
  ~CalloutInContext();
  CalloutInContext(const CalloutInContext&) = delete;
  CalloutInContext& operator=(const CalloutInContext&) = delete;

 private:
  pcre2_match_context* context_;
};

// The budget's callout (StopWhenBudgetSpent) in the context.
class BudgetInContext : public CalloutInContext {
 public:
  BudgetInContext(pcre2_match_context* context, SearchBudget& budget);
};

// How many start positions a search may try past the pattern's literal lead (where the callout
// stands); the callout ends the search with PCRE2_ERROR_CALLOUT at the first one beyond. It also
// tells where the last attempt started, and can hold a search to one start position: the
// callout then ends it at the first attempt elsewhere, as an anchored search, which the JIT
// does not run, would fail there.
class AttemptCap {
 public:
  static constexpr std::size_t kAnywhere = static_cast<std::size_t>(-1);

  explicit AttemptCap(std::size_t attempts) : left_(attempts) {}

  // Counts the attempt at `start`; false to end the search.
  bool Take(std::size_t start) {
    lastStart_ = start;
    if (left_ == 0 || (onlyAt_ != kAnywhere && start != onlyAt_)) return false;
    --left_;
    return true;
  }
  std::size_t LastStart() const { return lastStart_; }
  // Attempts at `start` only, or kAnywhere.
  void HoldTo(std::size_t start) { onlyAt_ = start; }

 private:
  std::size_t left_;
  std::size_t lastStart_ = 0;
  std::size_t onlyAt_ = kAnywhere;
};

// The attempt cap's callout in the context, as BudgetInContext gives a budget.
class AttemptCapInContext : public CalloutInContext {
 public:
  AttemptCapInContext(pcre2_match_context* context, AttemptCap& cap);
};

// Gives the calling thread's match context another match limit for the life of this object.
class MatchLimitInContext {
 public:
  MatchLimitInContext(pcre2_match_context* context, std::size_t limit);
  ~MatchLimitInContext();
  MatchLimitInContext(const MatchLimitInContext&) = delete;
  MatchLimitInContext& operator=(const MatchLimitInContext&) = delete;

 private:
  pcre2_match_context* context_;
};

}  // namespace vorlane
