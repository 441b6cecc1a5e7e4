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
struct Pcre2LoopEnd {
  enum Kind { kAllFound, kSinkStopped, kPcre2Stopped };
  Kind kind = kAllFound;
  int pcre2Error = 0;               // with kPcre2Stopped: what pcre2_match returned
  std::size_t interpreterRuns = 0;  // calls run again in the interpreter: out of JIT stack
};

// The path "PCRE2 only": every match of `pattern` in `subject` from left to right (only the first
// unless `global`), the whole loop on `budget`, the match limit on each call. The subject's UTF-16
// has been checked by the caller, and `pattern` compiled for the subject's kind.
Pcre2LoopEnd Pcre2MatchLoop(const Pcre2Pattern& pattern, std::u16string_view subject, bool global,
                            SearchBudget& budget, const MatchSink& onMatch);

// PCRE2's part of the path "PCRE2 then RE2": the same loop from `start` within the share of work
// that `limits` give a text of this length. Ends with kPcre2Stopped when the share is spent or a
// call fails; `start` is then where the loop would have searched next, where RE2 takes over.
Pcre2LoopEnd Pcre2MatchLoopWithinShare(const Pcre2Pattern& pattern, std::u16string_view subject,
                                       bool global, const SearchLimits& limits,
                                       const MatchSink& onMatch, std::size_t& start);

}  // namespace vorlane
