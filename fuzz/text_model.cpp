// SPDX-License-Identifier: MIT
#include "fuzz/text_model.h"

#include <climits>
#include <cstdint>

namespace vorlane::fuzz::model {
namespace {

// Returns the byte as unsigned, so comparisons with 0x80 and above give the same answer whether
// plain char is signed or not.
unsigned char At(const Text& text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

// Only meaningful at a character start: a byte of 0x80 or above takes the next byte with it, but a
// high byte in the last position stands alone as one byte.
std::size_t CharLength(const Text& text, std::size_t i) {
  return At(text, i) >= 0x80 && i + 1 < text.size() ? 2 : 1;
}

// The length comes from CharLength at a character start: a one-byte space, or the two-byte pair
// 0xA1 0xA1, counts as a space.
bool IsSpace(const Text& text, std::size_t i, std::size_t length) {
  return length == 1 ? text[i] == ' ' : At(text, i) == 0xA1 && At(text, i + 1) == 0xA1;
}

// Only ASCII A to Z move, by 32 to a to z; high bytes are never changed.
unsigned char Folded(unsigned char b, bool ignoreCase) {
  return ignoreCase && b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b + 32) : b;
}

// Compares byte by byte after folding, so case is ignored only for ASCII letters; a part running
// past the end fails, and an empty part matches anywhere.
bool StandsAt(const Text& text, const Text& part, std::size_t i, bool ignoreCase) {
  if (i + part.size() > text.size()) return false;
  for (std::size_t k = 0; k < part.size(); ++k) {
    if (Folded(At(text, i + k), ignoreCase) != Folded(At(part, k), ignoreCase)) return false;
  }
  return true;
}

// Every occurrence that begins a character, without overlap, from the left.
std::vector<std::size_t> Occurrences(const Text& text, const Text& part, bool ignoreCase) {
  std::vector<std::size_t> found;
  const std::vector<bool> starts = CharStarts(text);
  for (std::size_t i = 0; i < text.size();) {
    if (starts[i] && StandsAt(text, part, i, ignoreCase)) {
      found.push_back(i);
      // Jumping past the match keeps occurrences from overlapping: "aaa" with "aa" yields only 0.
      // Callers rule out an empty part, which would not move i.
      i += part.size();
    } else {
      ++i;
    }
  }
  return found;
}

}  // namespace

// Walks from byte 0 by character lengths, so the second byte of a pair is never a start: bytes 41
// B0 B1 42 give true, true, false, true.
std::vector<bool> CharStarts(const Text& text) {
  std::vector<bool> starts(text.size(), false);
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) starts[i] = true;
  return starts;
}

// The start is 1-based, and 0 or any negative start counts as 1. The result is a 1-based byte
// position or -1. A start past the end gives -1 even for an empty part. Otherwise an empty part
// gives 1, whatever the start.
int FindText(const Text& text, const Text& part, int start, bool ignoreCase) {
  const std::int64_t from = start <= 1 ? 0 : std::int64_t{start} - 1;
  if (from >= static_cast<std::int64_t>(text.size())) return -1;
  if (part.empty()) return 1;
  const std::vector<bool> starts = CharStarts(text);
  for (std::size_t i = static_cast<std::size_t>(from); i < text.size(); ++i) {
    // A match has to begin at a character start, so a part cannot be found from the second byte of
    // a two-byte character.
    if (starts[i] && StandsAt(text, part, i, ignoreCase)) return static_cast<int>(i) + 1;
  }
  return -1;
}

// A match must end before the 1-based position before. For "a.b.c" with "." and before 4, limit is
// 3, so the search starts at byte 2 and returns 2. When the limit is shorter than the part, the
// loop starts below zero and gives -1.
int FindLast(const Text& text, const Text& part, std::optional<int> before, bool ignoreCase) {
  std::int64_t limit = static_cast<std::int64_t>(text.size());
  if (before) {
    if (*before <= 1) return -1;
    limit = std::min<std::int64_t>(limit, std::int64_t{*before} - 1);
  }
  if (limit == 0) return -1;
  if (part.empty()) return 1;
  const std::vector<bool> starts = CharStarts(text);
  for (std::int64_t i = limit - static_cast<std::int64_t>(part.size()); i >= 0; --i) {
    if (starts[i] && StandsAt(text, part, static_cast<std::size_t>(i), ignoreCase)) {
      return static_cast<int>(i) + 1;
    }
  }
  return -1;
}

Text TextLeft(const Text& text, int n) {
  // substr clamps the count, so n beyond the size returns the whole text.
  return n <= 0 ? Text() : text.substr(0, static_cast<std::size_t>(n));
}

Text TextRight(const Text& text, int n) {
  if (n <= 0) return {};
  if (static_cast<std::size_t>(n) >= text.size()) return text;
  return text.substr(text.size() - static_cast<std::size_t>(n));
}

Text TextMid(const Text& text, int start, int n) {
  // With a 1-based start, start equal to the size takes the last byte, and an n past the end is
  // clamped: TextMid("hello", 2, 3) is "ell".
  if (start < 1 || n <= 0 || static_cast<std::size_t>(start) > text.size()) return {};
  return text.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(n));
}

Text ToLowerAscii(const Text& text) {
  Text out = text;
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) {
    // Only one-byte characters are folded, so an A to Z byte that is the second byte of a pair
    // keeps its case.
    if (CharLength(text, i) == 1) out[i] = static_cast<char>(Folded(At(text, i), true));
  }
  return out;
}

Text TrimSpaces(const Text& text) {
  // first == size means no non-space character has been seen yet. end is one past the last
  // non-space character, so an empty text or one of spaces only ends as empty.
  std::size_t first = text.size();
  std::size_t end = 0;
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) {
    if (IsSpace(text, i, CharLength(text, i))) continue;
    if (first == text.size()) first = i;
    end = i + CharLength(text, i);
  }
  return first < end ? text.substr(first, end - first) : Text();
}

Text RemoveSpaces(const Text& text) {
  Text out;
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) {
    if (!IsSpace(text, i, CharLength(text, i))) out += text.substr(i, CharLength(text, i));
  }
  return out;
}

Text ReplaceText(const Text& text, const Text& part, const Text& replacement, bool ignoreCase) {
  // Replacements are not searched again, so "aXbx" with "x", "-" and ignoreCase gives "a-b-".
  if (text.empty() || part.empty()) return text;
  Text out;
  std::size_t copied = 0;
  for (const std::size_t at : Occurrences(text, part, ignoreCase)) {
    out += text.substr(copied, at - copied) + replacement;
    copied = at + part.size();
  }
  return out + text.substr(copied);
}

TextList SplitText(const Text& text, const Text& separator) {
  // A leading separator or two adjacent ones give empty pieces, but a trailing one adds none:
  // "a;;b;" on ";" gives "a", "", "b".
  if (text.empty()) return {};
  if (separator.empty()) return {text};
  TextList pieces;
  std::size_t pieceStart = 0;
  for (const std::size_t at : Occurrences(text, separator, false)) {
    pieces.push_back(text.substr(pieceStart, at - pieceStart));
    pieceStart = at + separator.size();
  }
  if (pieceStart < text.size()) pieces.push_back(text.substr(pieceStart));
  return pieces;
}

int TextToInt(const Text& text) {
  Text ascii;
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) {
    // The byte pair 0xA3 x becomes the one byte x - 0x80, so A3 B1 becomes 0x31, and the pair A1
    // A1 becomes a space before parsing.
    if (CharLength(text, i) == 2 && At(text, i) == 0xA3 && At(text, i + 1) >= 0xA1 &&
        At(text, i + 1) <= 0xFE) {
      ascii += static_cast<char>(At(text, i + 1) - 0x80);
    } else if (CharLength(text, i) == 2 && At(text, i) == 0xA1 && At(text, i + 1) == 0xA1) {
      ascii += ' ';
    } else {
      ascii += text.substr(i, CharLength(text, i));
    }
  }
  std::size_t i = ascii.find_first_not_of(" \t\n\v\f\r");
  // No non-whitespace byte, or no digit after the sign, gives 0.
  if (i == Text::npos) return 0;
  const bool negative = ascii[i] == '-';
  if (ascii[i] == '-' || ascii[i] == '+') ++i;
  // Beyond 32 bits the value stays at the nearest end of the range.
  std::int64_t value = 0;
  for (; i < ascii.size() && ascii[i] >= '0' && ascii[i] <= '9'; ++i) {
    // The cap at INT_MAX + 1 keeps the 64-bit value from overflowing on long digit runs, and it
    // lets "-2147483648" or "-99999999999" come out as INT_MIN. A positive value is cut to INT_MAX
    // below.
    value = std::min<std::int64_t>(value * 10 + (ascii[i] - '0'), std::int64_t{INT_MAX} + 1);
  }
  if (negative) return static_cast<int>(-value);
  return static_cast<int>(std::min<std::int64_t>(value, INT_MAX));
}

Text TextBetween(const Text& text, const Text& startMarker, const Text& endMarker, int start,
                 bool ignoreCase) {
  const Text quoteEscape = "#\xD2\xFD\xBA\xC5";
  // Both markers have every occurrence of this escape text turned into a double quote before the
  // search.
  const Text startText = ReplaceText(startMarker, quoteEscape, "\"", false);
  const Text endText = ReplaceText(endMarker, quoteEscape, "\"", false);
  // For "a[b]c" with "[" and "]", c is 2 and then 3, d is 4, and TextMid(3, 1) gives "b". An empty
  // end marker makes d - c not positive, which gives an empty result.
  std::int64_t c = FindText(text, startText, start, ignoreCase);
  if (c == -1) return {};
  c += static_cast<std::int64_t>(startText.size());
  // c can pass INT_MAX only when the marker ends past the text; this is checked before narrowing
  // to int.
  if (c > INT_MAX) return {};
  const int d = FindText(text, endText, static_cast<int>(c), ignoreCase);
  if (d == -1) return {};
  return TextMid(text, static_cast<int>(c), static_cast<int>(d - c));
}

Text HeaderValue(const Text& headerLine) {
  const int p = FindText(headerLine, ":", 0, false);
  // p is the 1-based position of the first colon, so substr(p) starts right after it: "Host: a.b "
  // gives "a.b".
  return p == -1 ? Text() : TrimSpaces(headerLine.substr(static_cast<std::size_t>(p)));
}

}  // namespace vorlane::fuzz::model
