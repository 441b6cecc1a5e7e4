// SPDX-License-Identifier: MIT
#pragma once

#include <re2/re2.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "regex/internal/match_collection.h"
#include "regex/internal/pattern_cache.h"
#include "regex/internal/pcre2_pattern.h"
#include "regex/internal/search_path.h"

namespace vorlane {

// A pattern compiled for RE2, which searches in time linear in the text whatever the pattern and
// the page. Never changed once made: RE2 lets several threads search with one object at once.
struct Re2Pattern {
  // Null when RE2 cannot run the pattern with the engine's meaning (see TranslateForRe2): PCRE2
  // then runs it alone.
  std::unique_ptr<const re2::RE2> re2;
  bool lineAnchors = false;  // runs in RE2 only over text without carriage returns
  int groupCount = 0;
};

// `pattern` under PCRE2's `options` (of them, caseless and multiline change the translation), as
// RE2 runs it. Never null, so that the thread's cache also keeps the answer for patterns that RE2
// does not take. The caller has made sure that PCRE2 compiles the pattern.
std::shared_ptr<const Re2Pattern> CompileRe2Pattern(std::u16string_view pattern,
                                                    std::uint32_t options);

using Re2PatternCache = PatternCache<Re2Pattern, &CompileRe2Pattern>;

// Every match of `pattern` (which has RE2 code) in `subject`, well-formed UTF-16, from left to
// right as PCRE2's global loop finds them from `start` (a UTF-16 offset at a character boundary,
// where that loop would search next); only the first unless `global`. `pcre2`, the same pattern
// compiled for PCRE2, finds the groups of long matches (null: RE2 finds them); `groupsFoundBy`
// counts who found each match's groups. False when the sink stopped the search.
bool Re2MatchLoop(const Re2Pattern& pattern, const Pcre2Pattern* pcre2, std::u16string_view subject,
                  bool global, const MatchSink& onMatch, GroupsFoundBy& groupsFoundBy,
                  std::size_t start = 0);

}  // namespace vorlane
