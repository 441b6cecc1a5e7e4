// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "regex/internal/pcre2_pattern.h"
#include "regex/internal/re2_pattern.h"

namespace vorlane {

// An engine's pattern under its syntax options, and the pattern's compiled forms, taken from the
// calling thread's caches as a search first needs them and kept from then on. A copy keeps what
// was compiled before it was made and compiles the rest for itself.
class PatternForms {
 public:
  PatternForms() = default;
  PatternForms(std::u16string_view pattern, std::uint32_t options);

  const std::u16string& Pattern() const { return pattern_; }
  std::uint32_t Options() const { return options_; }

  // PCRE2's code for text that is well-formed UTF-16, or for text that may hold lone surrogates;
  // null when PCRE2 refuses the pattern, which the engine then refuses.
  const Pcre2Pattern* Pcre2For(bool wellFormedText);
  // RE2's code, which says whether RE2 takes the pattern; asked once per pattern and options.
  const Re2Pattern& Re2();

 private:
  std::u16string pattern_;
  std::uint32_t options_ = 0;
  std::shared_ptr<const Pcre2Pattern> wellFormed_;      // for subjects of valid UTF-16
  std::shared_ptr<const Pcre2Pattern> loneSurrogates_;  // compiled to tolerate invalid UTF-16
  bool refused_ = false;                                // PCRE2 does not compile the pattern
  std::shared_ptr<const Re2Pattern> re2_;
};

}  // namespace vorlane
