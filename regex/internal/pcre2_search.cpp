// SPDX-License-Identifier: MIT
#include "regex/internal/pcre2_search.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>

#include "regex/internal/next_search_start.h"
#include "regex/internal/pcre2_match_context.h"

namespace vorlane {
namespace {

// PCRE2's return code for the next match at or after a start position, into the match data.
using NextMatch = std::function<int(std::size_t start, pcre2_match_data* matchData)>;

// The global loop over the matches that `next` finds from `start`, which is left where the loop
// would search next.
Pcre2LoopEnd MatchLoop(const Pcre2Pattern& pattern, std::u16string_view subject, bool global,
                       const NextMatch& next, const MatchSink& onMatch, std::size_t& start) {
  // Per search, so that copies of an engine may search on several threads at once.
  const Pcre2MatchData matchData(pcre2_match_data_create_from_pattern(pattern.code.get(), nullptr));
  if (!matchData) return {Pcre2LoopEnd::kPcre2Stopped, PCRE2_ERROR_NOMEMORY, 0};
  const std::size_t slots = 2 * (static_cast<std::size_t>(pattern.groupCount) + 1);
  while (start <= subject.size()) {
    const int rc = next(start, matchData.get());
    if (rc == PCRE2_ERROR_NOMATCH) break;
    // Every other negative return stops PCRE2; why, and what follows, is search_path.h's.
    if (rc < 0) return {Pcre2LoopEnd::kPcre2Stopped, rc, 0};
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData.get());
    const std::span<const std::size_t> offsets(ovector, slots);
    if (!onMatch(offsets)) return {Pcre2LoopEnd::kSinkStopped, 0, 0};
    start = NextSearchStart(subject, start, offsets[0], offsets[1]);
    if (!global) break;
  }
  return {Pcre2LoopEnd::kAllFound, 0, 0};
}

// The subject's UTF-16 has been checked once by the caller, so no call checks it again (each
// check reads the rest of the subject). Where the JIT stack is not enough, the interpreter, which
// keeps its backtracking on the heap, runs the call again; `interpreterRuns` counts those.
int MatchFrom(const Pcre2Pattern& pattern, pcre2_match_data* matchData,
              pcre2_match_context* context, std::u16string_view subject, std::size_t start,
              std::size_t& interpreterRuns) {
  const std::uint32_t options = PCRE2_NO_UTF_CHECK;
  int rc = pcre2_match(pattern.code.get(), Pcre2Units(subject), subject.size(), start, options,
                       matchData, context);
  if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
    ++interpreterRuns;
    rc = pcre2_match(pattern.code.get(), Pcre2Units(subject), subject.size(), start,
                     options | PCRE2_NO_JIT, matchData, context);
  }
  return rc;
}

}  // namespace

Pcre2LoopEnd Pcre2MatchLoop(const Pcre2Pattern& pattern, std::u16string_view subject, bool global,
                            SearchBudget& budget, const MatchSink& onMatch) {
  pcre2_match_context* const context = ThreadMatchContext();
  // No match limit, no search.
  if (context == nullptr) return {Pcre2LoopEnd::kPcre2Stopped, PCRE2_ERROR_NOMEMORY, 0};
  const BudgetInContext budgeted(context, budget);
  std::size_t interpreterRuns = 0;
  const NextMatch next = [&](std::size_t from, pcre2_match_data* data) {
    return MatchFrom(pattern, data, context, subject, from, interpreterRuns);
  };
  std::size_t start = 0;
  Pcre2LoopEnd end = MatchLoop(pattern, subject, global, next, onMatch, start);
  end.interpreterRuns = interpreterRuns;
  return end;
}

// Each start position past the pattern's literal lead may do workPerAttempt steps (the JIT takes
// up its match limit afresh at every start position), and the search may make one such attempt
// per unitsPerAttempt units of text, plus attemptsToStart. An attempt that runs over is tried
// again alone (the callout holds the search to its start) with a share of work in proportion to
// the text after it, so that a match spanning the page stays with PCRE2; these shares together
// stay within retryWorkPerUnit steps a unit plus retryWorkToStart. So PCRE2 does at most
// workPerAttempt * (n / unitsPerAttempt + attemptsToStart) + retryWorkPerUnit * n +
// retryWorkToStart steps, besides reading the text between start positions, where each call goes
// on from where the last ended.
Pcre2LoopEnd Pcre2MatchLoopWithinShare(const Pcre2Pattern& pattern, std::u16string_view subject,
                                       bool global, const SearchLimits& limits,
                                       const MatchSink& onMatch, std::size_t& start) {
  pcre2_match_context* const context = ThreadMatchContext();
  if (context == nullptr) return {Pcre2LoopEnd::kPcre2Stopped, PCRE2_ERROR_NOMEMORY, 0};
  const std::size_t perUnit = std::max<std::size_t>(limits.unitsPerAttempt, 1);
  AttemptCap cap(subject.size() / perUnit + limits.attemptsToStart);
  const AttemptCapInContext capped(context, cap);
  const MatchLimitInContext restoreLimit(context, limits.workPerAttempt);
  std::size_t retryWork = limits.retryWorkPerUnit * subject.size() + limits.retryWorkToStart;
  const auto match = [&](std::size_t from, pcre2_match_data* data, std::size_t limit) {
    pcre2_set_match_limit(context,
                          static_cast<std::uint32_t>(std::min<std::size_t>(limit, UINT32_MAX)));
    return pcre2_match(pattern.code.get(), Pcre2Units(subject), subject.size(), from,
                       PCRE2_NO_UTF_CHECK, data, context);
  };
  const NextMatch next = [&](std::size_t from, pcre2_match_data* data) {
    while (true) {
      const int rc = match(from, data, limits.workPerAttempt);
      if (rc != PCRE2_ERROR_MATCHLIMIT) return rc;
      const std::size_t at = cap.LastStart();
      if (at < from) return rc;  // ran over before the callout: no attempt to try again
      const std::size_t share = limits.retryWorkPerUnit * (subject.size() - at) +
                                limits.retryWorkToStart / kRetriesToStart;
      if (share > retryWork) return rc;
      retryWork -= share;
      cap.HoldTo(at);
      const int retried = match(at, data, share);
      cap.HoldTo(AttemptCap::kAnywhere);
      // Ended by the callout at a later start: no match starts at `at`, nor before that one.
      if (retried != PCRE2_ERROR_CALLOUT || cap.LastStart() == at) return retried;
      from = cap.LastStart();
    }
  };
  return MatchLoop(pattern, subject, global, next, onMatch, start);
}

}  // namespace vorlane
