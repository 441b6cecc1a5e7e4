// SPDX-License-Identifier: MIT
#include "regex/internal/line_anchors.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace vorlane {
namespace {

// Both groups are non-capturing, and the look-behind and look-ahead consume nothing, so matches
// cover the same text as with plain anchors.
constexpr std::u16string_view kStartAnchor = u"(?:^|(?<=\r))";
constexpr std::u16string_view kEndAnchor = u"(?:$|(?=\r))";

// Walks the pattern once, copying it and replacing the anchors.
class AnchorRewriter {
 public:
  // Each `^` grows the output by 12 units (13 replace 1) and each `$` by 11, so the extra 16
  // covers one anchor before the string has to grow.
  explicit AnchorRewriter(std::u16string_view pattern) : pattern_(pattern) {
    out_.reserve(pattern.size() + 16);
  }

  std::u16string Run() {
    while (at_ < pattern_.size()) {
      if (inClass_) {
        StepInClass();
      } else {
        StepOutsideClass();
      }
    }
    return std::move(out_);
  }

 private:
  // Past the end this yields '\0', so the checks at the pattern's tail find no match instead of
  // reading out of range.
  char16_t Peek(std::size_t ahead) const {
    return at_ + ahead < pattern_.size() ? pattern_[at_ + ahead] : u'\0';
  }

  void Copy(std::size_t count) {
    // The count is clamped to what remains, so a trailing backslash, or a `\c` cut short, copies
    // only what is there, and Run's loop still ends.
    const std::size_t n = std::min(count, pattern_.size() - at_);
    out_.append(pattern_.substr(at_, n));
    at_ += n;
  }

  // A backslash and what it escapes; \cX takes one more character.
  void CopyEscape() {
    // `\c^` is copied whole as three units, so its `^` is not taken for an anchor.
    if (Peek(1) == u'c') {
      Copy(3);
    } else {
      Copy(2);
    }
  }

  void StepOutsideClass() {
    const char16_t c = pattern_[at_];
    if (c == u'\\') {
      CopyEscape();
    } else if (c == u'[') {
      Copy(1);
      // A `^` right after `[` negates the class and is not an anchor. In `[^]a]` the `]` is
      // literal and the class closes at the second `]`.
      if (Peek(0) == u'^') Copy(1);
      if (Peek(0) == u']') Copy(1);  // a `]` first in a class is a literal
      inClass_ = true;
    } else if (c == u'^') {
      out_.append(kStartAnchor);
      ++at_;
    } else if (c == u'$') {
      out_.append(kEndAnchor);
      ++at_;
    } else {
      Copy(1);
    }
  }

  void StepInClass() {
    const char16_t c = pattern_[at_];
    if (c == u'\\') {
      CopyEscape();
    } else {
      // Only an unescaped `]` closes the class; escaped ones pass through CopyEscape. A `^` or `$`
      // inside a class is copied unchanged.
      if (c == u']') inClass_ = false;
      Copy(1);
    }
  }

  std::u16string_view pattern_;
  std::u16string out_;
  std::size_t at_ = 0;
  bool inClass_ = false;
};

}  // namespace

std::u16string AnchorsAlsoAtCarriageReturn(std::u16string_view pattern) {
  return AnchorRewriter(pattern).Run();
}

}  // namespace vorlane
