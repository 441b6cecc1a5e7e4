// SPDX-License-Identifier: MIT
#include "regex/internal/regex_engine.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "common/utf16.h"
#include "regex/internal/default_search_limits.h"
#include "regex/internal/pcre2_search.h"
#include "regex/internal/replacement_expansion.h"
#include "regex/internal/search_budget.h"

namespace vorlane {
namespace {

// The syntax the program's patterns are written in. \C is locked out: it matches half a
// surrogate pair, so a match could end inside one, where no search may start.
constexpr std::uint32_t kBaseOptions = PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_CIRCUMFLEX |
                                       PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF |
                                       PCRE2_NEVER_BACKSLASH_C;

// Blocks of a fixed length without an early exit inside, so that the compiler tests many units
// at once; a page is a megabyte, checked at every search.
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

}  // namespace

RegexEngine::RegexEngine() : limits_(DefaultSearchLimits()) {}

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
  re2_.reset();
  rejected_ = false;
}

std::uint32_t RegexEngine::SyntaxOptions() const {
  std::uint32_t options = kBaseOptions;
  if (ignoreCase_) options |= PCRE2_CASELESS;
  if (multiline_) options |= PCRE2_MULTILINE;
  return options;
}

const SearchClock& RegexEngine::BudgetClock() const {
  return limits_.clock != nullptr ? *limits_.clock : ThreadCpuClock();
}

// Engines made afresh for every search share the compiled code of the thread's cache; what the
// engine keeps decides only which code it asks for. PCRE2 compiles every pattern the engine
// accepts, so its code is asked for first: what it rejects, the engine rejects.
const Pcre2Pattern* RegexEngine::Pcre2CodeFor(bool wellFormedText) {
  std::shared_ptr<const Pcre2Pattern>& slot = wellFormedText ? wellFormed_ : loneSurrogates_;
  if (slot || rejected_) return slot.get();
  std::uint32_t options = SyntaxOptions();
  if (!wellFormedText) options |= PCRE2_MATCH_INVALID_UTF;
  slot = Pcre2PatternCache::ForThisThread().Get(pattern_, options);
  rejected_ = slot == nullptr;
  return slot.get();
}

// RE2's code, or word that RE2 does not take the pattern; the thread's cache is asked once per
// pattern and settings.
const Re2Pattern* RegexEngine::Re2Code() {
  if (!re2_) re2_ = Re2PatternCache::ForThisThread().Get(pattern_, SyntaxOptions());
  return re2_.get();
}

// The facts of search_path.h, then the path they choose. RE2 is asked about the pattern only when
// the setting could use it, and the text is searched for carriage returns only when the pattern
// has multiline anchors.
std::optional<RegexEngine::SearchRun> RegexEngine::ForEachMatch(std::u16string_view subject,
                                                                const MatchSink& onMatch) {
  const bool wellFormed = IsWellFormedUtf16(subject);
  const Pcre2Pattern* pcre2 = Pcre2CodeFor(wellFormed);
  if (pcre2 == nullptr) return std::nullopt;
  SearchFacts facts{.wellFormedText = wellFormed};
  const Re2Pattern* re2 = setting_ == EngineSetting::kPcre2Only ? nullptr : Re2Code();
  if (re2 != nullptr && re2->re2 != nullptr) {
    facts.re2TakesPattern = true;
    facts.anchorsMeetCarriageReturn =
        re2->lineAnchors && subject.find(u'\r') != std::u16string_view::npos;
  }
  const PathChoice choice = ChooseSearchPath(setting_, facts);
  SearchRun run;
  switch (choice.path) {
    case SearchPath::kRe2Only:
      run = SearchWithRe2Only(*re2, *pcre2, subject, onMatch);
      break;
    case SearchPath::kPcre2ThenRe2:
      run = SearchWithPcre2ThenRe2(*re2, *pcre2, subject, onMatch);
      break;
    case SearchPath::kPcre2Only:
      run = SearchWithPcre2Only(*pcre2, subject, onMatch);
      break;
  }
  run.report.path = choice.path;
  run.report.reason = choice.reason;
  return run;
}

// The whole global loop draws on one budget, and what is done with each match (a replacement's
// text above all) draws on it too; a limit ends the search with the matches found so far.
RegexEngine::SearchRun RegexEngine::SearchWithPcre2Only(const Pcre2Pattern& pcre2,
                                                        std::u16string_view subject,
                                                        const MatchSink& onMatch) {
  SearchBudget budget(limits_.budget, BudgetClock());
  const Pcre2LoopEnd end = SearchWithPcre2(
      pcre2, subject, global_, budget,
      [&](std::span<const std::size_t> match) { return onMatch(match) && !budget.Spent(); });
  return {pcre2.groupCount, end == Pcre2LoopEnd::kAllFound, {}};
}

// RE2's own work is linear; what is done with each match (a replacement's $` and $' above all) is
// not, and draws on the budget.
RegexEngine::SearchRun RegexEngine::SearchWithRe2Only(const Re2Pattern& re2,
                                                      const Pcre2Pattern& pcre2,
                                                      std::u16string_view subject,
                                                      const MatchSink& onMatch) {
  SearchBudget budget(limits_.budget, BudgetClock());
  const bool complete = ForEachRe2Match(
      re2, &pcre2, subject, global_,
      [&](std::span<const std::size_t> match) { return onMatch(match) && !budget.Spent(); });
  return {re2.groupCount, complete, {}};
}

// PCRE2's JIT first, within its share of work (pcre2_search.cpp); at the first limit beyond it RE2
// takes the search over where PCRE2 would have searched next: the matches before are complete, and
// both engines read the pattern alike, so RE2 finds what PCRE2 would have found from there.
RegexEngine::SearchRun RegexEngine::SearchWithPcre2ThenRe2(const Re2Pattern& re2,
                                                           const Pcre2Pattern& pcre2,
                                                           std::u16string_view subject,
                                                           const MatchSink& onMatch) {
  SearchBudget budget(limits_.budget, BudgetClock());
  std::size_t found = 0;
  const MatchSink budgeted = [&](std::span<const std::size_t> match) {
    ++found;
    return onMatch(match) && !budget.Spent();
  };
  std::size_t start = 0;
  const Pcre2LoopEnd end =
      SearchWithinPcre2Share(pcre2, subject, global_, limits_, budgeted, start);
  if (end != Pcre2LoopEnd::kLimit) return {re2.groupCount, end == Pcre2LoopEnd::kAllFound, {}};
  SearchRun run{re2.groupCount, true, {}};
  run.report.handOverAt = start;
  run.report.matchesBeforeHandOver = found;
  run.complete = ForEachRe2Match(re2, &pcre2, subject, global_, budgeted, start);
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
  lastSearch_ = run ? run->report : SearchReport{};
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
