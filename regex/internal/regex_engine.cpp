// SPDX-License-Identifier: MIT
#include "regex/internal/regex_engine.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <span>
#include <utility>
#include <vector>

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

// `onMatch` on the search's budget, since what is done with each match (a replacement's $` and
// $' above all) draws on it too; counts the matches in `found`, and notes in `stoppedBy` which
// of the two ended the search: the caller's sink stops only at the memory cap.
MatchSink OnBudget(const MatchSink& onMatch, SearchBudget& budget,
                   std::optional<SearchStop>& stoppedBy, std::size_t& found) {
  return [&](std::span<const std::size_t> match) {
    ++found;
    if (!onMatch(match)) {
      stoppedBy = SearchStop::kMemoryCap;
      return false;
    }
    if (budget.Spent()) {
      stoppedBy = SearchStop::kSearchBudget;
      return false;
    }
    return true;
  };
}

}  // namespace

RegexEngine::RegexEngine()
    : limits_(DefaultSearchLimits()), forms_(std::u16string_view(), kBaseOptions) {}

RegexEngine::~RegexEngine() = default;

void RegexEngine::SetIgnoreCase(bool value) {
  ignoreCase_ = value;
  if (SyntaxOptions() != forms_.Options()) forms_ = PatternForms(forms_.Pattern(), SyntaxOptions());
}

void RegexEngine::SetMultiline(bool value) {
  multiline_ = value;
  if (SyntaxOptions() != forms_.Options()) forms_ = PatternForms(forms_.Pattern(), SyntaxOptions());
}

void RegexEngine::SetPattern(std::u16string_view value) {
  forms_ = PatternForms(value, SyntaxOptions());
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

RegexEngine::SearchRun RegexEngine::RunChosenPath(PatternForms& forms, std::u16string_view subject,
                                                  const MatchSink& onMatch) const {
  const SearchPlan plan = ChooseSearchPath(setting_, subject, forms);
  SearchRun run;
  switch (plan.choice.path) {
    case SearchPath::kNoSearch:
      break;
    case SearchPath::kRe2Only:
      run = RunRe2Only(*plan.re2, *plan.pcre2, subject, onMatch);
      break;
    case SearchPath::kPcre2ThenRe2:
      run = RunPcre2ThenRe2(*plan.re2, *plan.pcre2, subject, onMatch);
      break;
    case SearchPath::kPcre2Only:
      run = RunPcre2Only(*plan.pcre2, subject, onMatch);
      break;
  }
  run.report.path = plan.choice.path;
  run.report.reason = plan.choice.reason;
  return run;
}

// The whole global loop draws on one budget; a limit ends the search with the matches found so
// far. A call that runs out of JIT stack runs again in the interpreter (pcre2_search.cpp).
RegexEngine::SearchRun RegexEngine::RunPcre2Only(const Pcre2Pattern& pcre2,
                                                 std::u16string_view subject,
                                                 const MatchSink& onMatch) const {
  SearchBudget budget(limits_.budget, BudgetClock());
  SearchRun run;
  run.groupCount = pcre2.groupCount;
  SearchReport& report = run.report;
  const Pcre2LoopEnd end =
      Pcre2MatchLoop(pcre2, subject, global_, budget,
                     OnBudget(onMatch, budget, report.stoppedBy, report.groupsFoundBy.pcre2));
  report.interpreterRuns = end.interpreterRuns;
  if (end.kind == Pcre2LoopEnd::kPcre2Stopped) {
    report.stoppedBy = Pcre2StopOf(SearchPath::kPcre2Only, end.pcre2Error);
  }
  run.complete = end.kind == Pcre2LoopEnd::kAllFound;
  return run;
}

// RE2's own work is linear; what is done with each match is not, and draws on the budget.
RegexEngine::SearchRun RegexEngine::RunRe2Only(const Re2Pattern& re2, const Pcre2Pattern& pcre2,
                                               std::u16string_view subject,
                                               const MatchSink& onMatch) const {
  SearchBudget budget(limits_.budget, BudgetClock());
  SearchRun run;
  run.groupCount = re2.groupCount;
  SearchReport& report = run.report;
  std::size_t found = 0;
  run.complete =
      Re2MatchLoop(re2, &pcre2, subject, global_,
                   OnBudget(onMatch, budget, report.stoppedBy, found), report.groupsFoundBy);
  return run;
}

// PCRE2's JIT first, within its share of work (pcre2_search.cpp); when PCRE2 stops for any reason
// RE2 takes the search over where PCRE2 would have searched next: the matches before are
// complete, and both engines read the pattern alike, so RE2 finds what PCRE2 would have found
// from there.
RegexEngine::SearchRun RegexEngine::RunPcre2ThenRe2(const Re2Pattern& re2,
                                                    const Pcre2Pattern& pcre2,
                                                    std::u16string_view subject,
                                                    const MatchSink& onMatch) const {
  SearchBudget budget(limits_.budget, BudgetClock());
  SearchRun run;
  run.groupCount = re2.groupCount;
  SearchReport& report = run.report;
  std::size_t found = 0;
  const MatchSink budgeted = OnBudget(onMatch, budget, report.stoppedBy, found);
  std::size_t start = 0;
  const Pcre2LoopEnd end =
      Pcre2MatchLoopWithinShare(pcre2, subject, global_, limits_, budgeted, start);
  report.groupsFoundBy.pcre2 = found;
  if (end.kind != Pcre2LoopEnd::kPcre2Stopped) {
    run.complete = end.kind == Pcre2LoopEnd::kAllFound;
    return run;
  }
  report.takeover = Takeover{start, found, Pcre2StopOf(SearchPath::kPcre2ThenRe2, end.pcre2Error)};
  run.complete = Re2MatchLoop(re2, &pcre2, subject, global_, budgeted, report.groupsFoundBy, start);
  return run;
}

// Running out of memory fails the search like any other failure; nothing is left half made.
std::shared_ptr<const MatchCollection> RegexEngine::Execute(std::u16string input) {
  try {
    return CollectMatches(std::make_shared<const std::u16string>(std::move(input)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::shared_ptr<const MatchCollection> RegexEngine::Execute(
    std::shared_ptr<const std::u16string> input) {
  try {
    return CollectMatches(std::move(input));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::optional<std::u16string> RegexEngine::Replace(std::u16string_view input,
                                                   std::u16string_view replacement) const {
  try {
    return BuildReplacedText(input, replacement);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::shared_ptr<const MatchCollection> RegexEngine::CollectMatches(
    std::shared_ptr<const std::u16string> input) {
  lastSearch_ = SearchReport();
  const std::size_t maxSlots = limits_.memoryCap / sizeof(std::size_t);
  if (!input) input = std::make_shared<const std::u16string>();
  std::vector<std::size_t> offsets;
  const SearchRun run = RunChosenPath(forms_, *input, [&](std::span<const std::size_t> match) {
    if (match.size() > maxSlots - offsets.size()) return false;
    offsets.insert(offsets.end(), match.begin(), match.end());
    return true;
  });
  lastSearch_ = run.report;
  // Matches found before a limit are complete; only a search that found none fails.
  if (run.report.path == SearchPath::kNoSearch || (!run.complete && offsets.empty())) {
    return nullptr;
  }
  return MatchCollection::Make(std::move(input), run.groupCount, std::move(offsets), run.complete);
}

// The engine's kept code serves the search where it fits the text; whatever else it needs is
// compiled into a copy, so that copies of a RegexObject may replace on several threads at once.
std::optional<std::u16string> RegexEngine::BuildReplacedText(
    std::u16string_view input, std::u16string_view replacement) const {
  const std::size_t maxUnits = limits_.memoryCap / sizeof(char16_t);
  PatternForms forms = forms_;
  std::u16string out;
  std::size_t copied = 0;
  const SearchRun run = RunChosenPath(forms, input, [&](std::span<const std::size_t> match) {
    const std::size_t start = std::max(match[0], copied);
    if (!AppendWithin(out, input.substr(copied, start - copied), maxUnits) ||
        !AppendReplacement(out, replacement, input, match, maxUnits)) {
      return false;
    }
    copied = std::max(match[1], start);
    return true;
  });
  if (run.report.path == SearchPath::kNoSearch || !run.complete ||
      !AppendWithin(out, input.substr(std::min(copied, input.size())), maxUnits)) {
    return std::nullopt;
  }
  return out;
}

}  // namespace vorlane
