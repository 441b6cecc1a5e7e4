// SPDX-License-Identifier: MIT
#include "regex/internal/pcre2_match_context.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "regex/internal/search_path.h"

namespace vorlane {
namespace {

struct ThreadMatchResources {
  Pcre2JitStack jitStack;
  Pcre2MatchContext context;
};

// Without a JIT stack of its own the JIT uses a small one on the machine stack, and a search
// that outgrows it falls back to the interpreter, so a failed stack is no failed context.
Pcre2MatchContext MakeMatchContext(pcre2_jit_stack* jitStack) {
  Pcre2MatchContext context(pcre2_match_context_create(nullptr));
  if (!context) return context;
  pcre2_set_match_limit(context.get(), kMatchLimit);
  // The interpreter keeps its backtracking on the heap, by default up to 20 GB.
  pcre2_set_heap_limit(context.get(), kSearchMemoryCap / 1024);
  if (jitStack != nullptr) pcre2_jit_stack_assign(context.get(), nullptr, jitStack);
  return context;
}

}  // namespace

pcre2_match_context* ThreadMatchContext() {
  thread_local ThreadMatchResources resources;
  if (!resources.context) {
    resources.jitStack.reset(pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr));
    resources.context = MakeMatchContext(resources.jitStack.get());
  }
  return resources.context.get();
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

MatchLimitInContext::~MatchLimitInContext() { pcre2_set_match_limit(context_, kMatchLimit); }

}  // namespace vorlane
