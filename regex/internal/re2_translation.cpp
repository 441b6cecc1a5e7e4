// SPDX-License-Identifier: MIT
#include "regex/internal/re2_translation.h"

#include <cstddef>
#include <cstdio>
#include <span>
#include <vector>

#include "common/utf16.h"
#include "regex/internal/search_path.h"

namespace vorlane {
namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;

struct Range {
  char32_t lo;
  char32_t hi;
};

// The engine's classes are ASCII: \s has \v, which RE2's lacks, so all three are spelt out.
constexpr Range kDigits[] = {{'0', '9'}};
constexpr Range kWordCharacters[] = {{'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}};
constexpr Range kSpaces[] = {{'\t', '\r'}, {' ', ' '}};

// A class escape: its set, and whether the escape stands for the rest of the characters.
struct ClassEscape {
  std::span<const Range> set;
  bool negated = false;
  bool word = false;  // \w \W: never case-folded by PCRE2, folded by RE2
};

std::optional<ClassEscape> ClassEscapeOf(char16_t letter) {
  switch (letter) {
    case u'd':
      return ClassEscape{kDigits, false, false};
    case u'D':
      return ClassEscape{kDigits, true, false};
    case u'w':
      return ClassEscape{kWordCharacters, false, true};
    case u'W':
      return ClassEscape{kWordCharacters, true, true};
    case u's':
      return ClassEscape{kSpaces, false, false};
    case u'S':
      return ClassEscape{kSpaces, true, false};
    default:
      return std::nullopt;
  }
}

// The ranges of a class escape as they go into a bracket class.
std::vector<Range> RangesOf(const ClassEscape& escape) {
  if (!escape.negated) return {escape.set.begin(), escape.set.end()};
  std::vector<Range> rest;
  char32_t next = 0;
  for (const Range& r : escape.set) {
    if (r.lo > next) rest.push_back({next, r.lo - 1});
    next = r.hi + 1;
  }
  rest.push_back({next, kLastCodePoint});
  return rest;
}

// Blocks without any letter that has another case, in both engines' tables: the folding of the
// two can differ elsewhere (their Unicode versions, characters with several other cases), so
// under IgnoreCase other non-ASCII characters stay with PCRE2.
constexpr Range kCaselessBlocks[] = {
    {0x2010, 0x205E},  // general punctuation
    {0x3000, 0x30FF},  // CJK symbols and punctuation, kana
    {0x3400, 0x4DBF},  // CJK extension A
    {0x4E00, 0x9FFF},  // CJK unified ideographs
    {0xAC00, 0xD7A3},  // Hangul syllables
    {0xF900, 0xFAFF},  // CJK compatibility ideographs
    {0xFF01, 0xFF20},  // full-width punctuation and digits (the letters have cases)
    {0xFF3B, 0xFF40}, {0xFF5B, 0xFF65},
};

// Whether both engines fold every character of lo..hi alike: ASCII, or one caseless block.
bool FoldsAlike(char32_t lo, char32_t hi) {
  if (hi < 0x80) return true;
  for (const Range& block : kCaselessBlocks) {
    if (lo >= block.lo && hi <= block.hi) return true;
  }
  return false;
}

bool IsAsciiAlnum(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Punctuation that a backslash makes literal in both engines.
bool IsAsciiPunctuation(char16_t c) { return c > 0x20 && c < 0x7F && !IsAsciiAlnum(c); }

std::optional<char32_t> HexValue(std::u16string_view digits) {
  char32_t value = 0;
  for (const char16_t d : digits) {
    value <<= 4;
    if (d >= u'0' && d <= u'9') {
      value |= d - u'0';
    } else if (d >= u'a' && d <= u'f') {
      value |= d - u'a' + 10;
    } else if (d >= u'A' && d <= u'F') {
      value |= d - u'A' + 10;
    } else {
      return std::nullopt;
    }
  }
  return value;
}

void AppendCodePoint(std::string& out, char32_t c) {
  if (IsAsciiAlnum(c)) {
    out.push_back(static_cast<char>(c));
    return;
  }
  char escaped[16];
  std::snprintf(escaped, sizeof escaped, "\\x{%X}", static_cast<unsigned>(c));
  out.append(escaped);
}

void AppendClass(std::string& out, std::span<const Range> ranges, bool negated) {
  out.push_back('[');
  if (negated) out.push_back('^');
  for (const Range& r : ranges) {
    AppendCodePoint(out, r.lo);
    if (r.hi != r.lo) {
      out.push_back('-');
      AppendCodePoint(out, r.hi);
    }
  }
  out.push_back(']');
}

// One pass over the pattern. Every step either writes its construct in RE2's syntax or gives up.
// It also works out which groups can match the empty text: a repeated one of those is left to
// PCRE2, whose captures after an empty iteration RE2 does not reproduce.
class Re2Translator {
 public:
  Re2Translator(std::u16string_view pattern, bool ignoreCase, bool multiline)
      : pattern_(pattern), ignoreCase_(ignoreCase), multiline_(multiline) {}

  std::optional<Re2Translation> Run() {
    out_.reserve(pattern_.size() * 2);
    while (at_ < pattern_.size()) {
      if (!Step()) return std::nullopt;
    }
    CommitItem();
    if (groups_.size() != 1) return std::nullopt;
    return Re2Translation{std::move(out_), lineAnchors_};
  }

 private:
  enum class Last { kNothing, kAssertion, kAtom, kQuantified };

  struct Group {
    bool someBranchNullable = false;
    bool branchNullable = true;
  };

  char16_t Peek(std::size_t ahead) const {
    return at_ + ahead < pattern_.size() ? pattern_[at_ + ahead] : u'\0';
  }

  // The code point at the cursor, a surrogate pair taken whole; none for a lone surrogate.
  std::optional<char32_t> TakeCodePoint() {
    const char16_t c = pattern_[at_];
    if (!IsSurrogate(c)) {
      ++at_;
      return c;
    }
    if (IsHighSurrogate(c) && IsLowSurrogate(Peek(1))) {
      const char32_t pair = 0x10000 + ((c - 0xD800) << 10) + (Peek(1) - 0xDC00);
      at_ += 2;
      return pair;
    }
    return std::nullopt;
  }

  // \xHH and \uXXXX with exactly their digits; the cursor stands on the letter.
  std::optional<char32_t> TakeHexEscape() {
    const std::size_t digits = pattern_[at_] == u'x' ? 2 : 4;
    if (at_ + digits >= pattern_.size()) return std::nullopt;
    const std::optional<char32_t> value = HexValue(pattern_.substr(at_ + 1, digits));
    if (!value || (*value >= 0xD800 && *value <= 0xDFFF)) return std::nullopt;
    at_ += 1 + digits;
    return value;
  }

  // A character escape valid in and outside classes; the cursor stands after the backslash.
  std::optional<char32_t> TakeCharacterEscape() {
    switch (Peek(0)) {
      case u'n':
        ++at_;
        return U'\n';
      case u'r':
        ++at_;
        return U'\r';
      case u't':
        ++at_;
        return U'\t';
      case u'f':
        ++at_;
        return U'\f';
      case u'x':
      case u'u':
        return TakeHexEscape();
      default:
        break;
    }
    if (!IsAsciiPunctuation(Peek(0))) return std::nullopt;
    return pattern_[at_++];
  }

  void CommitItem() {
    if (last_ == Last::kNothing) return;
    groups_.back().branchNullable = groups_.back().branchNullable && lastNullable_;
    last_ = Last::kNothing;
  }

  void BeginItem(Last kind, bool nullable) {
    CommitItem();
    last_ = kind;
    lastNullable_ = nullable;
  }

  bool Literal(char32_t c) {
    if (ignoreCase_ && !FoldsAlike(c, c)) return false;
    BeginItem(Last::kAtom, false);
    AppendCodePoint(out_, c);
    return true;
  }

  void Class(std::span<const Range> ranges, bool negated, bool keepCase) {
    BeginItem(Last::kAtom, false);
    if (keepCase) out_.append("(?-i:");
    AppendClass(out_, ranges, negated);
    if (keepCase) out_.push_back(')');
  }

  void Assertion(std::string_view re2) {
    BeginItem(Last::kAssertion, true);
    out_.append(re2);
  }

  bool Step() {
    const char16_t c = pattern_[at_];
    switch (c) {
      case u'\\':
        return Escape();
      case u'[':
        return BracketClass();
      case u'(':
        return OpenGroup();
      case u')':
        return CloseGroup();
      case u'|':
        return Alternative();
      case u'*':
      case u'+':
      case u'?':
      case u'{':
        return Quantifier();
      case u'.':
        ++at_;
        Class(std::span<const Range>(kLineFeed), true, false);
        return true;
      case u'^':
      case u'$':
        ++at_;
        lineAnchors_ = lineAnchors_ || multiline_;
        if (c == u'^') {
          Assertion(multiline_ ? "(?m:^)" : "\\A");
        } else {
          Assertion(multiline_ ? "(?m:$)" : "\\z");
        }
        return true;
      default: {
        const std::optional<char32_t> literal = TakeCodePoint();
        return literal && Literal(*literal);
      }
    }
  }

  bool Escape() {
    ++at_;
    const char16_t letter = Peek(0);
    if (const std::optional<ClassEscape> escape = ClassEscapeOf(letter)) {
      ++at_;
      Class(escape->set, escape->negated, ignoreCase_ && escape->word);
      return true;
    }
    // \B is left to PCRE2: RE2 searches UTF-8 bytes, and between two bytes of one character,
    // neither of them a word character, it finds a \B that stands inside the character.
    if (letter == u'B') return false;
    if (letter == u'b') {
      ++at_;
      Assertion("\\b");
      return true;
    }
    const std::optional<char32_t> literal = TakeCharacterEscape();
    return literal && Literal(*literal);
  }

  // One member of a bracket class: a character, or a class escape.
  struct Member {
    char32_t c = 0;
    std::optional<ClassEscape> escape;
  };

  std::optional<Member> TakeClassMember() {
    if (at_ >= pattern_.size()) return std::nullopt;
    const char16_t c = pattern_[at_];
    if (c == u'[' && (Peek(1) == u':' || Peek(1) == u'.' || Peek(1) == u'=')) return std::nullopt;
    if (c != u'\\') {
      const std::optional<char32_t> literal = TakeCodePoint();
      if (!literal) return std::nullopt;
      return Member{*literal, std::nullopt};
    }
    ++at_;
    if (const std::optional<ClassEscape> escape = ClassEscapeOf(Peek(0))) {
      ++at_;
      return Member{0, escape};
    }
    // \b in a class is a backspace to PCRE2: left to it.
    const std::optional<char32_t> literal = TakeCharacterEscape();
    if (!literal) return std::nullopt;
    return Member{*literal, std::nullopt};
  }

  // Written out as ranges of code points, so that nothing depends on how RE2 reads a class.
  bool BracketClass() {
    ++at_;
    const bool negated = Peek(0) == u'^';
    if (negated) ++at_;
    std::vector<Range> ranges;
    for (bool first = true;; first = false) {
      if (at_ >= pattern_.size()) return false;
      if (pattern_[at_] == u']' && !first) break;
      const std::optional<Member> member = TakeClassMember();
      if (!member) return false;
      const bool rangeFollows = Peek(0) == u'-' && Peek(1) != u']' && at_ + 1 < pattern_.size();
      if (member->escape) {
        if (rangeFollows || (ignoreCase_ && member->escape->word)) return false;
        const std::vector<Range> set = RangesOf(*member->escape);
        ranges.insert(ranges.end(), set.begin(), set.end());
        continue;
      }
      Range range{member->c, member->c};
      if (rangeFollows) {
        ++at_;
        const std::optional<Member> hi = TakeClassMember();
        if (!hi || hi->escape || hi->c < member->c) return false;
        range.hi = hi->c;
      }
      if (ignoreCase_ && !FoldsAlike(range.lo, range.hi)) return false;
      ranges.push_back(range);
    }
    ++at_;
    BeginItem(Last::kAtom, false);
    AppendClass(out_, ranges, negated);
    return true;
  }

  bool OpenGroup() {
    ++at_;
    const bool capturing = Peek(0) != u'?';
    if (Peek(0) == u'*') return false;  // verbs and settings
    if (!capturing && Peek(1) != u':') return false;
    CommitItem();
    groups_.push_back({});
    if (capturing) {
      if (++capturingGroups_ > kMaxRe2Groups) return false;
      out_.push_back('(');
    } else {
      at_ += 2;
      out_.append("(?:");
    }
    return true;
  }

  bool CloseGroup() {
    ++at_;
    CommitItem();
    if (groups_.size() < 2) return false;
    const Group closed = groups_.back();
    groups_.pop_back();
    out_.push_back(')');
    BeginItem(Last::kAtom, closed.someBranchNullable || closed.branchNullable);
    return true;
  }

  bool Alternative() {
    ++at_;
    CommitItem();
    Group& group = groups_.back();
    group.someBranchNullable = group.someBranchNullable || group.branchNullable;
    group.branchNullable = true;
    out_.push_back('|');
    return true;
  }

  std::optional<std::size_t> TakeNumber() {
    std::size_t value = 0;
    const std::size_t start = at_;
    while (at_ < pattern_.size() && pattern_[at_] >= u'0' && pattern_[at_] <= u'9') {
      value = value * 10 + (pattern_[at_] - u'0');
      if (value > kMaxRe2Repeat) return std::nullopt;
      ++at_;
    }
    if (at_ == start) return std::nullopt;
    return value;
  }

  // The counts of {n}, {n,} or {n,m}; a brace that starts none of them is left alone.
  bool CountedRepeat(std::size_t& min, std::optional<std::size_t>& max) {
    ++at_;
    const std::optional<std::size_t> low = TakeNumber();
    if (!low) return false;
    min = *low;
    max = min;
    if (Peek(0) == u',') {
      ++at_;
      max.reset();
      if (Peek(0) != u'}') {
        max = TakeNumber();
        if (!max || *max < min) return false;
      }
    }
    if (Peek(0) != u'}') return false;
    ++at_;
    return true;
  }

  bool Quantifier() {
    if (last_ != Last::kAtom) return false;  // nothing to repeat, an anchor, or twice
    const std::size_t start = at_;
    std::size_t min = 0;
    std::optional<std::size_t> max;
    const char16_t c = pattern_[at_];
    if (c == u'{') {
      if (!CountedRepeat(min, max)) return false;
    } else {
      ++at_;
      min = c == u'+' ? 1 : 0;
      if (c == u'?') max = 1;
    }
    if (Peek(0) == u'?') ++at_;         // lazy
    if (Peek(0) == u'+') return false;  // possessive
    if (lastNullable_ && (!max || *max > 1)) return false;
    for (std::size_t i = start; i < at_; ++i) out_.push_back(static_cast<char>(pattern_[i]));
    last_ = Last::kQuantified;
    lastNullable_ = lastNullable_ || min == 0;
    return true;
  }

  static constexpr Range kLineFeed[] = {{'\n', '\n'}};

  std::u16string_view pattern_;
  bool ignoreCase_;
  bool multiline_;
  std::size_t at_ = 0;
  std::string out_;
  bool lineAnchors_ = false;
  std::vector<Group> groups_{Group{}};
  Last last_ = Last::kNothing;
  bool lastNullable_ = false;
  std::size_t capturingGroups_ = 0;
};

}  // namespace

std::optional<Re2Translation> TranslateForRe2(std::u16string_view pattern, bool ignoreCase,
                                              bool multiline) {
  return Re2Translator(pattern, ignoreCase, multiline).Run();
}

}  // namespace vorlane
