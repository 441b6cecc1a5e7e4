// SPDX-License-Identifier: MIT
#include "regex/internal/regex_engine.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "common/utf16.h"
#include "regex/internal/replacement_expansion.h"
#include "regex/internal/search_limits.h"

namespace vorlane {
namespace {

// The syntax the program's patterns are written in. \C is locked out: it matches half a
// surrogate pair, so a match could end inside one, where no search may start.
constexpr std::uint32_t kBaseOptions = PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_CIRCUMFLEX |
                                       PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF |
                                       PCRE2_NEVER_BACKSLASH_C;

// Blocks of a fixed length without an early exit inside, so that the compiler tests many units
// at once (twice the speed of a word-wise scan); a page is a megabyte, checked at every search.
bool HasSurrogate(std::u16string_view text) {
  constexpr std::size_t kBlock = 256;
  std::size_t i = 0;
  for (; i + kBlock <= text.size(); i += kBlock) {
    unsigned found = 0;  // not a bool, which the compiler does not vectorize
    for (std::size_t j = 0; j < kBlock; ++j) found |= IsSurrogate(text[i + j]) ? 1u : 0u;
    if (found != 0) return true;
  }
  for (; i < text.size(); ++i) {
    if (IsSurrogate(text[i])) return true;
  }
  return false;
}

// Checked once per search; pages seldom hold surrogates at all, so a quick scan goes first and
// pairing is looked at only when there are some.
bool IsWellFormedUtf16(std::u16string_view text) {
  if (!HasSurrogate(text)) return true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      ++i;
    } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
      return false;
    }
  }
  return true;
}

// Where a global search goes on: at the end of a match, or one character (a whole surrogate
// pair) further after an empty one, never at the same place again.
std::size_t NextSearchStart(std::u16string_view subject, std::size_t searchStart,
                            std::size_t matchStart, std::size_t matchEnd) {
  if (matchEnd > matchStart && matchEnd > searchStart) return matchEnd;
  const std::size_t at = std::max(matchEnd, searchStart);
  const bool pair =
      at + 1 < subject.size() && IsHighSurrogate(subject[at]) && IsLowSurrogate(subject[at + 1]);
  return at + (pair ? 2 : 1);
}

// The subject's UTF-16 has been checked once by the caller, so no call checks it again (each
// check reads the rest of the subject). Where the JIT stack is not enough, the interpreter, which
// keeps its backtracking on the heap, takes the search over.
int MatchFrom(const CompiledPattern& compiled, pcre2_match_data* matchData,
              pcre2_match_context* context, std::u16string_view subject, std::size_t start) {
  const std::uint32_t options = PCRE2_NO_UTF_CHECK;
  int rc = pcre2_match(compiled.code.get(), Pcre2Units(subject), subject.size(), start, options,
                       matchData, context);
  if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
    rc = pcre2_match(compiled.code.get(), Pcre2Units(subject), subject.size(), start,
                     options | PCRE2_NO_JIT, matchData, context);
  }
  return rc;
}

// How a loop of PCRE2 searches ended.
enum class LoopEnd { kAllFound, kSinkStopped, kLimit };

// PCRE2's return code for the next match at or after a start position, into the match data.
using NextMatch = std::function<int(std::size_t start, pcre2_match_data* matchData)>;

// The global loop over the matches that `next` finds from `start`, which is left where the loop
// would search next.
LoopEnd MatchLoop(const CompiledPattern& compiled, std::u16string_view subject, bool global,
                  const NextMatch& next, const MatchSink& onMatch, std::size_t& start) {
  // Per search, so that copies of an engine may search on several threads at once.
  const Pcre2MatchData matchData(
      pcre2_match_data_create_from_pattern(compiled.code.get(), nullptr));
  if (!matchData) return LoopEnd::kLimit;
  const std::size_t slots = 2 * (static_cast<std::size_t>(compiled.groupCount) + 1);
  while (start <= subject.size()) {
    const int rc = next(start, matchData.get());
    if (rc == PCRE2_ERROR_NOMATCH) break;
    if (rc < 0) return LoopEnd::kLimit;  // budget, match limit, heap limit and other failures
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData.get());
    const std::span<const std::size_t> offsets(ovector, slots);
    if (!onMatch(offsets)) return LoopEnd::kSinkStopped;
    start = NextSearchStart(subject, start, offsets[0], offsets[1]);
    if (!global) break;
  }
  return LoopEnd::kAllFound;
}

RegexEngine::SubjectKind KindOf(std::u16string_view subject) {
  return IsWellFormedUtf16(subject) ? RegexEngine::SubjectKind::kWellFormed
                                    : RegexEngine::SubjectKind::kLoneSurrogates;
}

// Relaxed: set once before any search, and a stale value is still a valid limit.
std::atomic<std::int64_t> defaultBudgetNs{
    std::chrono::nanoseconds(RegexEngine::kSearchBudget).count()};
std::atomic<std::size_t> defaultMemoryCap{RegexEngine::kSearchMemoryCap};
std::atomic<std::uint32_t> defaultWorkPerAttempt{RegexEngine::kWorkPerAttempt};
std::atomic<std::size_t> defaultRetryWorkToStart{RegexEngine::kRetryWorkToStart};
}  // namespace

void RegexEngine::SetDefaultLimits(SearchLimits limits) {
  defaultBudgetNs.store(limits.budget.count(), std::memory_order_relaxed);
  defaultMemoryCap.store(limits.memoryCap, std::memory_order_relaxed);
  defaultWorkPerAttempt.store(limits.workPerAttempt, std::memory_order_relaxed);
  defaultRetryWorkToStart.store(limits.retryWorkToStart, std::memory_order_relaxed);
}

RegexEngine::SearchLimits RegexEngine::DefaultLimits() {
  return {std::chrono::nanoseconds(defaultBudgetNs.load(std::memory_order_relaxed)),
          defaultMemoryCap.load(std::memory_order_relaxed),
          defaultWorkPerAttempt.load(std::memory_order_relaxed),
          defaultRetryWorkToStart.load(std::memory_order_relaxed)};
}

RegexEngine::RegexEngine() : limits_(DefaultLimits()) {}

RegexEngine::~RegexEngine() = default;

void RegexEngine::SetIgnoreCase(bool value) {
  if (value != ignoreCase_) ForgetCompiled();
  ignoreCase_ = value;
}

void RegexEngine::SetMultiline(bool value) {
  if (value != multiline_) ForgetCompiled();
  multiline_ = value;
}

void RegexEngine::SetPattern(std::u16string_view value) {
  ForgetCompiled();
  pattern_.assign(value);
}

void RegexEngine::ForgetCompiled() {
  wellFormed_.reset();
  loneSurrogates_.reset();
  linear_.reset();
  rejected_ = false;
}

// Engines made afresh for every search share the compiled code of the thread's cache; what the
// engine keeps decides only which code it asks for.
const CompiledPattern* RegexEngine::CompiledFor(SubjectKind kind) {
  std::shared_ptr<const CompiledPattern>& slot =
      kind == SubjectKind::kWellFormed ? wellFormed_ : loneSurrogates_;
  if (slot || rejected_) return slot.get();
  std::uint32_t options = SyntaxOptions();
  if (kind == SubjectKind::kLoneSurrogates) options |= PCRE2_MATCH_INVALID_UTF;
  slot = CompiledPatternCache::ForThisThread().Get(pattern_, options);
  rejected_ = slot == nullptr;
  return slot.get();
}

// RE2's code for a search of `subject`, null when RE2 does not run it: it needs well-formed text,
// and with multiline anchors text without carriage returns. The thread's cache is asked once per
// pattern set.
const LinearPattern* RegexEngine::LinearFor(std::u16string_view subject, SubjectKind kind) {
  if (choice_ == EngineChoice::kBacktrackingOnly || kind != SubjectKind::kWellFormed) {
    return nullptr;
  }
  if (!linear_) linear_ = LinearPatternCache::ForThisThread().Get(pattern_, SyntaxOptions());
  if (!linear_ || !linear_->re2) return nullptr;
  if (linear_->lineAnchors && subject.find(u'\r') != std::u16string_view::npos) return nullptr;
  return linear_.get();
}

bool RegexEngine::SearchesInLinearTime(std::u16string_view subject) {
  return LinearFor(subject, KindOf(subject)) != nullptr;
}

std::uint32_t RegexEngine::SyntaxOptions() const {
  std::uint32_t options = kBaseOptions;
  if (ignoreCase_) options |= PCRE2_CASELESS;
  if (multiline_) options |= PCRE2_MULTILINE;
  return options;
}

// Calls onMatch with the offsets of each match (start and end of the match, then of each group);
// onMatch returns false to stop the search.
std::optional<RegexEngine::SearchRun> RegexEngine::ForEachMatch(std::u16string_view subject,
                                                                const MatchSink& onMatch) {
  const SubjectKind kind = KindOf(subject);
  if (const LinearPattern* linear = LinearFor(subject, kind)) {
    return ForEachBoundedMatch(*linear, subject, kind, onMatch);
  }
  return ForEachBacktrackingMatch(subject, kind, onMatch);
}

// PCRE2's JIT runs first, since on ordinary pages it is the faster engine (three to six times
// RE2's speed on the harvest's patterns), but only as long as its work stays linear in the text.
// Each start position past the pattern's literal lead may do W steps (the limits' workPerAttempt,
// kWorkPerAttempt unless set otherwise; the JIT takes up its match limit afresh at every start
// position), and the search may make one such attempt per kUnitsPerAttempt units of text (plus
// kAttemptsToStart). An attempt that runs over is tried
// again alone (the callout holds the search to its start) with a share of work in proportion to
// the text after it, so that a match spanning the page (a contact block with a long page between
// its parts) stays with PCRE2; these shares together stay within kRetryWorkPerUnit steps a unit
// (plus the limits' retryWorkToStart, R). So PCRE2 does at most
// W * (n / kUnitsPerAttempt + kAttemptsToStart) + kRetryWorkPerUnit * n + R steps, besides
// reading the text between start positions, where each call goes on from where the last ended. At
// the first limit beyond that RE2 takes the search over where PCRE2 would have searched next: the
// matches before are complete, and both engines read the pattern alike, so RE2 finds what PCRE2
// would have found from there. A page whose shape makes backtracking quadratic costs a bounded
// PCRE2 part plus RE2's linear search.
std::optional<RegexEngine::SearchRun> RegexEngine::ForEachBoundedMatch(const LinearPattern& linear,
                                                                       std::u16string_view subject,
                                                                       SubjectKind kind,
                                                                       const MatchSink& onMatch) {
  // Each engine's own work is linear; what is done with each match (a replacement's $` and $'
  // above all) is not, and draws on the budget.
  SearchBudget budget(limits_.budget);
  const MatchSink budgeted = [&](std::span<const std::size_t> match) {
    return onMatch(match) && !budget.Spent();
  };
  SearchRun run{linear.groupCount, false};
  std::size_t start = 0;
  const CompiledPattern* compiled = CompiledFor(kind);
  pcre2_match_context* const context = ThreadMatchContext();
  if (compiled != nullptr && context != nullptr && choice_ == EngineChoice::kLinearWherePossible) {
    AttemptCap cap(subject.size() / kUnitsPerAttempt + kAttemptsToStart);
    const AttemptCapInContext capped(context, cap);
    const MatchLimitInContext restoreLimit(context, limits_.workPerAttempt);
    std::size_t retryWork = kRetryWorkPerUnit * subject.size() + limits_.retryWorkToStart;
    const auto match = [&](std::size_t from, pcre2_match_data* data, std::size_t limit) {
      pcre2_set_match_limit(context,
                            static_cast<std::uint32_t>(std::min<std::size_t>(limit, UINT32_MAX)));
      return pcre2_match(compiled->code.get(), Pcre2Units(subject), subject.size(), from,
                         PCRE2_NO_UTF_CHECK, data, context);
    };
    const NextMatch next = [&](std::size_t from, pcre2_match_data* data) {
      while (true) {
        const int rc = match(from, data, limits_.workPerAttempt);
        if (rc != PCRE2_ERROR_MATCHLIMIT) return rc;
        const std::size_t at = cap.LastStart();
        if (at < from) return rc;  // ran over before the callout: no attempt to try again
        const std::size_t share =
            kRetryWorkPerUnit * (subject.size() - at) + limits_.retryWorkToStart / kRetriesToStart;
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
    const LoopEnd end = MatchLoop(*compiled, subject, global_, next, budgeted, start);
    if (end != LoopEnd::kLimit) {
      run.complete = end == LoopEnd::kAllFound;
      return run;
    }
  }
  run.complete = ForEachLinearMatch(linear, subject, global_, budgeted, start);
  return run;
}

// The whole global loop draws on one budget; a limit ends the search with the matches found so
// far.
std::optional<RegexEngine::SearchRun> RegexEngine::ForEachBacktrackingMatch(
    std::u16string_view subject, SubjectKind kind, const MatchSink& onMatch) {
  const CompiledPattern* compiled = CompiledFor(kind);
  if (compiled == nullptr) return std::nullopt;
  SearchRun run{compiled->groupCount, false};
  pcre2_match_context* const context = ThreadMatchContext();
  if (context == nullptr) return run;  // no match limit, no search
  SearchBudget budget(limits_.budget);
  const BudgetInContext budgeted(context, budget);
  std::size_t start = 0;
  // What is done with a match (a replacement's text above all) draws on the same budget.
  const NextMatch next = [&](std::size_t from, pcre2_match_data* data) {
    return MatchFrom(*compiled, data, context, subject, from);
  };
  const LoopEnd end = MatchLoop(
      *compiled, subject, global_, next,
      [&](std::span<const std::size_t> match) { return onMatch(match) && !budget.Spent(); }, start);
  run.complete = end == LoopEnd::kAllFound;
  return run;
}

// Running out of memory fails the search like any other failure; nothing is left half made.
std::shared_ptr<const MatchCollection> RegexEngine::Execute(std::u16string input) {
  try {
    return Search(std::make_shared<const std::u16string>(std::move(input)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::shared_ptr<const MatchCollection> RegexEngine::Execute(
    std::shared_ptr<const std::u16string> input) {
  try {
    return Search(std::move(input));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::optional<std::u16string> RegexEngine::Replace(std::u16string_view input,
                                                   std::u16string_view replacement) {
  try {
    return Replaced(input, replacement);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::shared_ptr<const MatchCollection> RegexEngine::Search(
    std::shared_ptr<const std::u16string> input) {
  const std::size_t maxSlots = limits_.memoryCap / sizeof(std::size_t);
  if (!input) input = std::make_shared<const std::u16string>();
  std::vector<std::size_t> offsets;
  const std::optional<SearchRun> run =
      ForEachMatch(*input, [&](std::span<const std::size_t> match) {
        if (match.size() > maxSlots - offsets.size()) return false;
        offsets.insert(offsets.end(), match.begin(), match.end());
        return true;
      });
  // Matches found before a limit are complete; only a search that found none fails.
  if (!run || (!run->complete && offsets.empty())) return nullptr;
  return MatchCollection::Make(std::move(input), run->groupCount, std::move(offsets),
                               run->complete);
}

std::optional<std::u16string> RegexEngine::Replaced(std::u16string_view input,
                                                    std::u16string_view replacement) {
  const std::size_t maxUnits = limits_.memoryCap / sizeof(char16_t);
  std::u16string out;
  std::size_t copied = 0;
  const std::optional<SearchRun> run = ForEachMatch(input, [&](std::span<const std::size_t> match) {
    const std::size_t start = std::max(match[0], copied);
    if (!AppendWithin(out, input.substr(copied, start - copied), maxUnits) ||
        !AppendReplacement(out, replacement, input, match, maxUnits)) {
      return false;
    }
    copied = std::max(match[1], start);
    return true;
  });
  if (!run || !run->complete ||
      !AppendWithin(out, input.substr(std::min(copied, input.size())), maxUnits)) {
    return std::nullopt;
  }
  return out;
}

}  // namespace vorlane
