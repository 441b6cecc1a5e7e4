// SPDX-License-Identifier: MIT
#pragma once

#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 16
#endif
#include <pcre2.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "regex/internal/pattern_cache.h"

namespace vorlane {

// Move-only owners of the PCRE2 handles the engine keeps; each frees its handle exactly once.
template <typename Handle, void (*Free)(Handle*)>
struct Pcre2Deleter {
  void operator()(Handle* handle) const {
    if (handle != nullptr) Free(handle);
  }
};

using Pcre2Code = std::unique_ptr<pcre2_code, Pcre2Deleter<pcre2_code, pcre2_code_free>>;
using Pcre2MatchData =
    std::unique_ptr<pcre2_match_data, Pcre2Deleter<pcre2_match_data, pcre2_match_data_free>>;
using Pcre2CompileContext =
    std::unique_ptr<pcre2_compile_context,
                    Pcre2Deleter<pcre2_compile_context, pcre2_compile_context_free>>;
using Pcre2MatchContext =
    std::unique_ptr<pcre2_match_context,
                    Pcre2Deleter<pcre2_match_context, pcre2_match_context_free>>;
using Pcre2JitStack =
    std::unique_ptr<pcre2_jit_stack, Pcre2Deleter<pcre2_jit_stack, pcre2_jit_stack_free>>;

// The units of a pattern or subject as PCRE2 takes them; an empty view may have no data, and
// PCRE2 wants a pointer even for a length of 0.
inline PCRE2_SPTR Pcre2Units(std::u16string_view text) {
  static constexpr char16_t kEmpty[] = u"";
  return reinterpret_cast<PCRE2_SPTR>(text.empty() ? kEmpty : text.data());
}

// A pattern compiled (and JIT-compiled where the JIT takes it) for the engine. Never changed once
// made: PCRE2 lets several searches, on any threads, use one compiled pattern at once, each with
// its own match data.
struct Pcre2Pattern {
  Pcre2Code code;
  int groupCount = 0;
};

// CompilePattern and Pcre2Accepts read `pattern` in the scripting dialect first (pcre2_dialect.h)
// and refuse what it lacks.
//
// `pattern` compiled with `options` and the line-feed newline convention; null when PCRE2 rejects
// it as written. With PCRE2_MULTILINE the anchors are rewritten to stand at carriage returns too.
// Every compiled pattern calls out (callout data: a SearchBudget) at each start position that
// gets past its literal first characters, so that a search can be given a budget; the matches
// are those of the pattern as written.
std::shared_ptr<const Pcre2Pattern> CompilePcre2Pattern(std::u16string_view pattern,
                                                        std::uint32_t options);

// The thread's kept PCRE2 code (and JIT code where the JIT takes it).
using Pcre2PatternCache = PatternCache<Pcre2Pattern, &CompilePcre2Pattern>;

}  // namespace vorlane
