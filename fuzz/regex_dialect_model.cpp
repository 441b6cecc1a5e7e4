// SPDX-License-Identifier: MIT
#include "fuzz/regex_dialect_model.h"

#include <cstddef>

namespace vorlane::fuzz {
namespace {

// The dialect's letter escapes: \b \B, the classes \d \D \s \S \w \W, \f \n \r \t \v, and \c \u \x,
// which take characters after them.
constexpr std::u16string_view kDialectEscapes = u"bBdDsSwWfnrtvcux";

// Only ASCII letters count, so an escaped non-ASCII letter is copied as it stands rather than
// rewritten.
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool IsHex(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool IsOneOf(char16_t c, std::u16string_view set) {
  return set.find(c) != std::u16string_view::npos;
}

bool At(std::u16string_view p, std::size_t i, std::u16string_view set) {
  return i < p.size() && IsOneOf(p[i], set);
}

bool HexDigitsAt(std::u16string_view p, std::size_t i, std::size_t count) {
  // A run cut off by the end of the pattern is not a hex escape, so `\x4` at the end stays
  // unmatched.
  if (i + count > p.size()) return false;
  for (std::size_t k = i; k < i + count; ++k) {
    if (!IsHex(p[k])) return false;
  }
  return true;
}

std::u16string Hex(char16_t c) {
  constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  // Only the low byte of `c` is written; for example, `q` becomes `\x71`.
  return {u'\\', u'x', kDigits[(c >> 4) & 15], kDigits[c & 15]};
}

// Where {n}, {n,} or {n,m} that starts at `i` ends (one past its `}`), or 0.
std::size_t CountEnd(std::u16string_view p, std::size_t i) {
  // For example, `{2,5}+` at `i` has digits up to `i+2`, a comma, `5`, and `}` at `i+4`, so it
  // returns `i+5`. `{,3}` returns 0 because no digit comes first.
  std::size_t k = i + 1;
  const std::size_t digits = k;
  while (At(p, k, u"0123456789")) ++k;
  if (k == digits) return 0;
  if (At(p, k, u",")) {
    ++k;
    while (At(p, k, u"0123456789")) ++k;
  }
  return At(p, k, u"}") ? k + 1 : 0;
}

// Past the `[` at `i`, a `^`, and a first `]`, which the class holds.
std::size_t ClassMembersStart(std::u16string_view p, std::size_t i) {
  ++i;
  if (At(p, i, u"^")) ++i;
  // In `[]a]`, the first `]` is a member, so the class ends only at the second one.
  if (At(p, i, u"]")) ++i;
  return i;
}

}  // namespace

bool HasConstructTheDialectLacks(std::u16string_view p) {
  bool inClass = false;
  std::size_t i = 0;
  while (i < p.size()) {
    const char16_t c = p[i];
    if (c == u'\\') {
      // An escape is skipped whole, `\c` with the letter it takes, so an escaped `(`, `[` or
      // quantifier never starts a construct.
      i += At(p, i + 1, u"c") ? 3 : 2;
    } else if (inClass) {
      inClass = c != u']';
      ++i;
    } else if (c == u'[') {
      inClass = true;
      i = ClassMembersStart(p, i);
    } else if (c == u'(' && At(p, i + 1, u"*")) {
      return true;
    } else if (c == u'(' && At(p, i + 1, u"?")) {
      // Only `(?<=` and `(?<!` are allowed, so a named group `(?<name>` is reported as lacking.
      const bool lookBehind = At(p, i + 2, u"<") && At(p, i + 3, u"=!");
      if (!At(p, i + 2, u":=!") && !lookBehind) return true;
      // Only `(?` is skipped, so the group's contents are still scanned.
      i += 2;
    } else if (IsOneOf(c, u"*+?") && At(p, i + 1, u"+")) {
      return true;
    } else if (c == u'{' && CountEnd(p, i) != 0 && At(p, CountEnd(p, i), u"+")) {
      return true;
    } else {
      ++i;
    }
  }
  return false;
}

std::u16string SpelledPlainly(std::u16string_view p) {
  std::u16string out;
  bool inClass = false;
  std::size_t i = 0;
  while (i < p.size()) {
    const char16_t c = p[i];
    // A trailing lone backslash falls through to the last branch and is copied as it is.
    if (c == u'\\' && i + 1 < p.size()) {
      const char16_t e = p[i + 1];
      const bool hexEscape =
          (e == u'x' && HexDigitsAt(p, i + 2, 2)) || (e == u'u' && HexDigitsAt(p, i + 2, 4));
      const bool letter = IsLetter(e) && (!IsOneOf(e, kDialectEscapes) || (e == u'B' && inClass) ||
                                          ((e == u'x' || e == u'u') && !hexEscape));
      if (e == u'v') {
        out += Hex(u'\v');
        i += 2;
      } else if (letter) {
        out += Hex(e);
        i += 2;
      } else {
        const std::size_t length = e == u'c' ? 3 : hexEscape ? (e == u'x' ? 4 : 6) : 2;
        out += p.substr(i, length);
        i += length;
      }
    } else if (!inClass && c == u'[') {
      const std::size_t members = ClassMembersStart(p, i);
      out += p.substr(i, members - i);
      i = members;
      // A first member `:`, `.` or `=` is written in hex, so PCRE2 reads it as the plain character
      // it is to the dialect.
      if (At(p, i, u":.=")) out += Hex(p[i++]);
      inClass = true;
    } else if (inClass && c == u'[' && At(p, i + 1, u":.=")) {
      out += Hex(u'[');
      ++i;
    } else {
      // A `]` met inside a class closes it, while one met outside passes through unchanged.
      if (c == u']') inClass = false;
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace vorlane::fuzz
