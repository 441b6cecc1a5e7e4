// SPDX-License-Identifier: MIT
#include "regex/internal/line_anchors.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace vorlane {
namespace {

constexpr std::u16string_view kStartAnchor = u"(?:^|(?<=\r))";
constexpr std::u16string_view kEndAnchor = u"(?:$|(?=\r))";

// Walks the pattern once, copying it and replacing the anchors.
class AnchorRewriter {
 public:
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
  char16_t Peek(std::size_t ahead) const {
    return at_ + ahead < pattern_.size() ? pattern_[at_ + ahead] : u'\0';
  }

  void Copy(std::size_t count) {
    const std::size_t n = std::min(count, pattern_.size() - at_);
    out_.append(pattern_.substr(at_, n));
    at_ += n;
  }

  // Copies up to and including `terminator` (or to the end when there is none).
  void CopyThrough(std::u16string_view terminator, std::size_t skip) {
    const std::size_t end = pattern_.find(terminator, at_ + skip);
    Copy(end == std::u16string_view::npos ? pattern_.size() - at_ : end + terminator.size() - at_);
  }

  // A backslash and what it escapes: \Q...\E quotes a stretch, \cX takes one more character.
  void CopyEscape() {
    if (Peek(1) == u'Q') {
      CopyThrough(u"\\E", 2);
    } else if (Peek(1) == u'c') {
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
      if (Peek(0) == u'^') Copy(1);
      if (Peek(0) == u']') Copy(1);  // a `]` first in a class is a literal
      inClass_ = true;
    } else if (c == u'(' && Peek(1) == u'?' && Peek(2) == u'#') {
      CopyThrough(u")", 3);  // comment
    } else if (c == u'(' && Peek(1) == u'*') {
      CopyThrough(u")", 2);  // verb, whose name may hold anything
    } else if (c == u'(' && Peek(1) == u'?' && Peek(2) == u'^') {
      Copy(3);  // option setting, not an anchor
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
    } else if (c == u'[' && (Peek(1) == u':' || Peek(1) == u'.' || Peek(1) == u'=')) {
      const char16_t closing[] = {Peek(1), u']'};
      const std::size_t end = pattern_.find(std::u16string_view(closing, 2), at_ + 2);
      Copy(end == std::u16string_view::npos ? 1 : end + 2 - at_);
    } else {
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
