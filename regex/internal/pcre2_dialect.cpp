// SPDX-License-Identifier: MIT
#include "regex/internal/pcre2_dialect.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "common/utf16.h"

namespace vorlane {
namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsHexDigit(char16_t c) {
  return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// What an escaped letter (other than \c \x \u, which take the units after them) stands for.
enum class LetterReading { kSame, kVerticalTab, kLetter };

// The dialect's letter escapes that PCRE2 reads alike; every other letter stands for itself. \v
// is the vertical tab alone, not PCRE2's vertical white space; in a class \B is a B, where PCRE2
// has no such escape.
LetterReading DialectReadingOf(char16_t letter, bool inClass) {
  switch (letter) {
    case u'd':
    case u'D':
    case u's':
    case u'S':
    case u'w':
    case u'W':
    case u'b':
    case u'f':
    case u'n':
    case u'r':
    case u't':
      return LetterReading::kSame;
    case u'B':
      return inClass ? LetterReading::kLetter : LetterReading::kSame;
    case u'v':
      return LetterReading::kVerticalTab;
    default:
      return LetterReading::kLetter;
  }
}

// Written with exactly two hex digits, as PCRE2_ALT_BSUX reads \x (it takes \x{...} for an x
// and a count).
constexpr std::u16string_view kVerticalTab = u"\\x0B";

// One pass over the pattern, copying it and rewriting what PCRE2 would read otherwise.
class DialectRewriter {
 public:
  explicit DialectRewriter(std::u16string_view pattern) : pattern_(pattern) {
    out_.reserve(pattern.size() + 8);
  }

  std::optional<std::u16string> Run() {
    while (at_ < pattern_.size()) {
      if (!(inClass_ ? StepInClass() : StepOutsideClass())) return std::nullopt;
    }
    return std::move(out_);
  }

 private:
  bool Has(std::size_t ahead) const { return at_ + ahead < pattern_.size(); }
  char16_t Peek(std::size_t ahead) const { return Has(ahead) ? pattern_[at_ + ahead] : u'\0'; }
  bool PeekIs(std::size_t ahead, std::u16string_view any) const {
    return Has(ahead) && any.find(pattern_[at_ + ahead]) != std::u16string_view::npos;
  }

  void Copy(std::size_t count) {
    const std::size_t n = std::min(count, pattern_.size() - at_);
    out_.append(pattern_.substr(at_, n));
    at_ += n;
  }

  void Write(std::u16string_view text, std::size_t consumed) {
    out_.append(text);
    at_ += consumed;
  }

  // The character at `ahead` and everything before it; a surrogate pair goes whole.
  void CopyThroughCharacter(std::size_t ahead) {
    const bool pair = IsHighSurrogate(Peek(ahead)) && IsLowSurrogate(Peek(ahead + 1));
    Copy(ahead + (pair ? 2 : 1));
  }

  bool StepOutsideClass() {
    switch (pattern_[at_]) {
      case u'\\':
        Escape();
        return true;
      case u'[':
        OpenClass();
        return true;
      case u'(':
        return OpenGroup();
      case u'*':
      case u'+':
      case u'?':
        return Quantifier(1);
      case u'{':
        if (const std::size_t length = CountedQuantifierLength()) return Quantifier(length);
        // A brace that starts no count is a literal, escaped because PCRE2 10.43 and later read
        // `{,n}` and counts with spaces (`{ 2 }`) as quantifiers.
        Write(u"\\{", 1);
        return true;
      default:
        CopyThroughCharacter(0);
        return true;
    }
  }

  bool StepInClass() {
    const char16_t c = pattern_[at_];
    if (c == u'\\') {
      Escape();
    } else if (c == u'[' && PeekIs(1, u":.=")) {
      Write(u"\\[", 1);
    } else {
      if (c == u']') inClass_ = false;
      CopyThroughCharacter(0);
    }
    return true;
  }

  // A `]` first in a class is a literal, `[^]` included; a first `:` `.` `=` would make PCRE2
  // read the class as a POSIX one, which it rejects outside a class.
  void OpenClass() {
    Copy(1);
    if (Peek(0) == u'^') Copy(1);
    if (Peek(0) == u']') {
      Copy(1);
    } else if (PeekIs(0, u":.=")) {
      out_.push_back(u'\\');
      Copy(1);
    }
    inClass_ = true;
  }

  // Plain groups, look-ahead, non-capturing groups and look-behind (which the dialect lacks, but
  // which are harmless to accept); every other `(?` and `(*` is a syntax error in the dialect.
  bool OpenGroup() {
    if (Peek(1) == u'*') return false;
    if (Peek(1) != u'?') {
      Copy(1);
      return true;
    }
    if (PeekIs(2, u":=!")) {
      Copy(3);
      return true;
    }
    if (Peek(2) == u'<' && PeekIs(3, u"=!")) {
      Copy(4);
      return true;
    }
    return false;
  }

  // A quantifier of `length` units; one followed by `+` is possessive, which the dialect reads
  // as a quantifier with nothing to repeat.
  bool Quantifier(std::size_t length) {
    Copy(length);
    return Peek(0) != u'+';
  }

  // The length of {n}, {n,} or {n,m} at the cursor, 0 when the brace starts none of them.
  std::size_t CountedQuantifierLength() const {
    std::size_t i = 1;
    const auto digits = [&] {
      const std::size_t start = i;
      while (Has(i) && IsDigit(Peek(i))) ++i;
      return i > start;
    };
    if (!digits()) return 0;
    if (Peek(i) == u',') {
      ++i;
      digits();
    }
    return Peek(i) == u'}' ? i + 1 : 0;
  }

  void Escape() {
    if (!Has(1)) {
      Copy(1);  // a backslash at the end, which PCRE2 rejects
      return;
    }
    const char16_t next = Peek(1);
    if (next == u'c') {
      Copy(3);  // a control character, whatever follows
    } else if (next == u'x') {
      HexEscape(2);
    } else if (next == u'u') {
      HexEscape(4);
    } else if (IsAsciiLetter(next)) {
      LetterEscape(next);
    } else {
      CopyThroughCharacter(1);  // digits, punctuation and other scripts, as written
    }
  }

  // A backslash and a letter other than c, x, u.
  void LetterEscape(char16_t letter) {
    switch (DialectReadingOf(letter, inClass_)) {
      case LetterReading::kSame:
        Copy(2);
        return;
      case LetterReading::kVerticalTab:
        Write(kVerticalTab, 2);
        return;
      case LetterReading::kLetter:
        Write(pattern_.substr(at_ + 1, 1), 2);
        return;
    }
  }

  // \x or \u with its hex digits, or else the letter itself: written as a bare escape, it would
  // take hex digits that letters written after it supply (`\x\a\b` is not `\xab`).
  void HexEscape(std::size_t digits) {
    for (std::size_t i = 2; i < 2 + digits; ++i) {
      if (!Has(i) || !IsHexDigit(Peek(i))) {
        Write(pattern_.substr(at_ + 1, 1), 2);
        return;
      }
    }
    Copy(2 + digits);
  }

  std::u16string_view pattern_;
  std::u16string out_;
  std::size_t at_ = 0;
  bool inClass_ = false;
};

}  // namespace

std::optional<std::u16string> Pcre2FormOfPattern(std::u16string_view pattern) {
  return DialectRewriter(pattern).Run();
}

}  // namespace vorlane
