// SPDX-License-Identifier: MIT
#pragma once

#include <re2/re2.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "regex/internal/compiled_pattern.h"
#include "regex/internal/pattern_cache.h"

namespace vorlane {

// A pattern compiled for RE2, which searches in time linear in the text whatever the pattern and
// the page. Never changed once made: RE2 lets several threads search with one object at once.
struct LinearPattern {
  // Null when RE2 cannot run the pattern with the engine's meaning (see TranslateForRe2), or
  // when the pattern does not compile at all: the backtracking engine then takes it.
  std::unique_ptr<const re2::RE2> re2;
  bool lineAnchors = false;  // runs in RE2 only over text without carriage returns
  int groupCount = 0;
  // The same pattern for PCRE2, which finds the groups of a long match faster (null when the
  // pattern has no groups).
  std::shared_ptr<const CompiledPattern> backtracking;
};

// `pattern` under the backtracking engine's `options` (PCRE2 flags: of them, caseless and
// multiline change the translation), as RE2 runs it. Never null, so that the thread's cache also
// keeps the answer for patterns that RE2 does not take.
std::shared_ptr<const LinearPattern> CompileLinearPattern(std::u16string_view pattern,
                                                          std::uint32_t options);

using LinearPatternCache = PatternCache<LinearPattern, &CompileLinearPattern>;

// Called with each match's offsets in UTF-16 units (start and end of the match, then of each
// group; MatchCollection::kUnset for a group that took no part); returns false to stop.
using MatchSink = std::function<bool(std::span<const std::size_t>)>;

// Every match of `pattern` (which has RE2 code) in `subject`, well-formed UTF-16, from left to
// right as the backtracking engine's global loop finds them from `start` (a UTF-16 offset at a
// character boundary, where that loop would search next); only the first unless `global`.
// False when the sink stopped the search.
bool ForEachLinearMatch(const LinearPattern& pattern, std::u16string_view subject, bool global,
                        const MatchSink& onMatch, std::size_t start = 0);

}  // namespace vorlane
