// SPDX-License-Identifier: MIT
#include "regex/internal/search_path.h"

namespace vorlane {

// The table in search_path.h, row by row: what RE2 cannot run goes to PCRE2 whatever the setting.
PathChoice ChooseSearchPath(EngineSetting setting, const SearchFacts& facts) {
  if (setting == EngineSetting::kPcre2Only) {
    return {SearchPath::kPcre2Only, PathReason::kSetting};
  }
  if (!facts.re2TakesPattern) return {SearchPath::kPcre2Only, PathReason::kRe2DeclinesPattern};
  if (!facts.wellFormedText) return {SearchPath::kPcre2Only, PathReason::kLoneSurrogates};
  if (facts.anchorsMeetCarriageReturn) return {SearchPath::kPcre2Only, PathReason::kAnchorsMeetCr};
  if (setting == EngineSetting::kRe2Only) return {SearchPath::kRe2Only, PathReason::kRe2Takes};
  return {SearchPath::kPcre2ThenRe2, PathReason::kRe2Takes};
}

}  // namespace vorlane
