// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

#include "regex/internal/match_collection.h"
#include "regex/internal/pcre2_pattern.h"
#include "regex/internal/search_budget.h"
#include "regex/internal/search_path.h"

namespace vorlane {

// How a loop of PCRE2 searches ended.
enum class Pcre2LoopEnd { kAllFound, kSinkStopped, kLimit };

// Where a global search goes on: at the end of a match, or one character (a whole surrogate
// pair) further after an empty one, never at the same place again.
std::size_t NextSearchStart(std::u16string_view subject, std::size_t searchStart,
                            std::size_t matchStart, std::size_t matchEnd);

// The path "PCRE2 only": every match of `pattern` in `subject` from left to right (only the first
// unless `global`), the whole loop on `budget`, the match limit on each call. The subject's UTF-16
// has been checked by the caller, and `pattern` compiled for the subject's kind.
Pcre2LoopEnd SearchWithPcre2(const Pcre2Pattern& pattern, std::u16string_view subject, bool global,
                             SearchBudget& budget, const MatchSink& onMatch);

// PCRE2's part of the path "PCRE2 then RE2": the same loop from `start` within the share of work
// that `limits` give a text of this length. Ends with kLimit when the share is spent; `start` is
// then where the loop would have searched next, where RE2 goes on.
Pcre2LoopEnd SearchWithinPcre2Share(const Pcre2Pattern& pattern, std::u16string_view subject,
                                    bool global, const SearchLimits& limits,
                                    const MatchSink& onMatch, std::size_t& start);

}  // namespace vorlane
