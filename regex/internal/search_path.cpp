// SPDX-License-Identifier: MIT
#include "regex/internal/search_path.h"

#include "common/utf16.h"
#include "regex/internal/pattern_forms.h"

namespace vorlane {
namespace {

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

struct SearchFacts {
  bool re2TakesPattern = false;
  bool wellFormedText = true;
  bool anchorsMeetCarriageReturn = false;
};

// The table's rows for a pattern that compiles: what RE2 cannot run goes to PCRE2 whatever the
// setting.
PathChoice ChooseFromFacts(EngineSetting setting, const SearchFacts& facts) {
  if (setting == EngineSetting::kPcre2Only) {
    return {SearchPath::kPcre2Only, PathReason::kSetting};
  }
  if (!facts.re2TakesPattern) return {SearchPath::kPcre2Only, PathReason::kRe2DeclinesPattern};
  if (!facts.wellFormedText) return {SearchPath::kPcre2Only, PathReason::kLoneSurrogates};
  if (facts.anchorsMeetCarriageReturn) return {SearchPath::kPcre2Only, PathReason::kAnchorsMeetCr};
  if (setting == EngineSetting::kRe2Only) return {SearchPath::kRe2Only, PathReason::kRe2Takes};
  return {SearchPath::kPcre2ThenRe2, PathReason::kRe2Takes};
}

}  // namespace

// The facts in the table's order, each asked only when the rows before leave it open: RE2 only
// when the setting could use it, carriage returns only for a pattern with multiline anchors.
SearchPlan ChooseSearchPath(EngineSetting setting, std::u16string_view subject,
                            PatternForms& forms) {
  SearchPlan plan;
  SearchFacts facts{.wellFormedText = IsWellFormedUtf16(subject)};
  plan.pcre2 = forms.Pcre2For(facts.wellFormedText);
  if (plan.pcre2 == nullptr) {
    plan.choice = {SearchPath::kNoSearch, PathReason::kPatternRefused};
    return plan;
  }
  if (setting != EngineSetting::kPcre2Only) {
    const Re2Pattern& re2 = forms.Re2();
    facts.re2TakesPattern = re2.re2 != nullptr;
    facts.anchorsMeetCarriageReturn =
        facts.re2TakesPattern && re2.lineAnchors && subject.find(u'\r') != subject.npos;
  }
  plan.choice = ChooseFromFacts(setting, facts);
  if (plan.choice.path != SearchPath::kPcre2Only) plan.re2 = &forms.Re2();
  return plan;
}

SearchStop Pcre2StopOf(SearchPath path, int pcre2Error) {
  const bool withinShare = path == SearchPath::kPcre2ThenRe2;
  switch (pcre2Error) {
    case PCRE2_ERROR_CALLOUT:
      return withinShare ? SearchStop::kShareAttempts : SearchStop::kSearchBudget;
    case PCRE2_ERROR_MATCHLIMIT:
      return withinShare ? SearchStop::kShareWork : SearchStop::kMatchLimit;
    case PCRE2_ERROR_HEAPLIMIT:
      return SearchStop::kHeapLimit;
    case PCRE2_ERROR_JIT_STACKLIMIT:
      return SearchStop::kJitStack;
    case PCRE2_ERROR_NOMEMORY:
      return SearchStop::kPcre2NoMemory;
    default:
      return SearchStop::kPcre2Error;
  }
}

GroupsFinder ChooseGroupsFinder(std::size_t groupCount, std::size_t matchBytes) {
  if (groupCount == 0) return GroupsFinder::kNoGroups;
  return matchBytes > kLongMatch ? GroupsFinder::kPcre2ThenRe2 : GroupsFinder::kRe2;
}

}  // namespace vorlane
