// SPDX-License-Identifier: MIT
#include "regex/internal/pattern_forms.h"

namespace vorlane {

PatternForms::PatternForms(std::u16string_view pattern, std::uint32_t options)
    : pattern_(pattern), options_(options) {}

// PCRE2 compiles every pattern the engine accepts, so its code is asked for first: what it
// refuses, the engine refuses.
const Pcre2Pattern* PatternForms::Pcre2For(bool wellFormedText) {
  std::shared_ptr<const Pcre2Pattern>& slot = wellFormedText ? wellFormed_ : loneSurrogates_;
  if (slot || refused_) return slot.get();
  std::uint32_t options = options_;
  if (!wellFormedText) options |= PCRE2_MATCH_INVALID_UTF;
  slot = Pcre2PatternCache::ForThisThread().Get(pattern_, options);
  refused_ = slot == nullptr;
  return slot.get();
}

const Re2Pattern& PatternForms::Re2() {
  if (!re2_) re2_ = Re2PatternCache::ForThisThread().Get(pattern_, options_);
  return *re2_;
}

}  // namespace vorlane
