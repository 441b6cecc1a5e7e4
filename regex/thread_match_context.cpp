// SPDX-License-Identifier: MIT
#include "regex/thread_match_context.h"

#include <cstddef>

#include "regex/regex_engine.h"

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

}  // namespace

pcre2_match_context* ThreadMatchContext() {
  thread_local ThreadMatchResources resources;
  if (!resources.context) {
    resources.jitStack.reset(pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr));
    resources.context = MakeMatchContext(resources.jitStack.get());
  }
  return resources.context.get();
}

}  // namespace vorlane
