// SPDX-License-Identifier: MIT
#include "web/internal/text_ops.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/quote_marker.h"

namespace vorlane {
namespace {

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

unsigned char ByteAt(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]);
}

// A byte of 0x80 or above followed by a non-zero byte begins a two-byte character; a lead
// byte at the very end (a truncated character) stands alone.
std::size_t CharLength(std::string_view text, std::size_t i) {
  return ByteAt(text, i) >= 0x80 && i + 1 < text.size() && text[i + 1] != '\0' ? 2 : 1;
}

bool IsSpaceAt(std::string_view text, std::size_t i, std::size_t length) {
  if (length == 1) return text[i] == ' ';
  return ByteAt(text, i) == 0xA1 && ByteAt(text, i + 1) == 0xA1;
}

constexpr std::array<unsigned char, 256> MakeAsciiFold() {
  std::array<unsigned char, 256> table{};
  for (int b = 0; b < 256; ++b) {
    table[b] = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
  }
  return table;
}
constexpr std::array<unsigned char, 256> kAsciiFold = MakeAsciiFold();

bool IsAsciiLetter(unsigned char b) { return kAsciiFold[b] != b || (b >= 'a' && b <= 'z'); }

// Positions counted from 1 travel as int; a text too long for that has no expressible result.
int ToPosition(std::size_t index) {
  return index == kNotFound || index >= static_cast<std::size_t>(INT_MAX)
             ? -1
             : static_cast<int>(index) + 1;
}

// Tells whether a byte index begins a character, for indexes asked in rising order. Only the
// stretch since the last answer is looked at, so a whole scan stays linear: the byte after any
// byte below 0x80 always begins a character (that byte ends a character whether it was single or
// a trail byte), and within a run of bytes of 0x80 and above the characters pair up.
class RisingCharStarts {
 public:
  explicit RisingCharStarts(std::string_view text) : text_(text) {}

  bool IsStart(std::size_t index) {
    if (index < known_) known_ = 0;
    std::size_t runStart = index;
    while (runStart > known_ && ByteAt(text_, runStart - 1) >= 0x80) --runStart;
    const bool start = PairsUpTo(text_, runStart, index);
    known_ = start ? index : index + 1;
    return start;
  }

  // Whether `index` begins a character, given that `runStart` does and every byte between them
  // is 0x80 or above. An odd lead byte before `index` pairs with it unless it is zero.
  static bool PairsUpTo(std::string_view text, std::size_t runStart, std::size_t index) {
    return (index - runStart) % 2 == 0 || index >= text.size() || text[index] == '\0';
  }

 private:
  std::string_view text_;
  std::size_t known_ = 0;  // an index known to begin a character
};

// The same for indexes asked in falling order: the run of bytes of 0x80 and above found for one
// answer serves every later index inside it, so each byte is looked at once.
class FallingCharStarts {
 public:
  explicit FallingCharStarts(std::string_view text) : text_(text) {}

  bool IsStart(std::size_t index) {
    if (!(index >= runStart_ && index < runTop_)) {
      runStart_ = index;
      while (runStart_ > 0 && ByteAt(text_, runStart_ - 1) >= 0x80) --runStart_;
      runTop_ = index;  // below `index` the run's bytes are all 0x80 or above
      return RisingCharStarts::PairsUpTo(text_, runStart_, index);
    }
    return (index - runStart_) % 2 == 0;
  }

 private:
  std::string_view text_;
  std::size_t runStart_ = 0;
  std::size_t runTop_ = 0;
};

// A part to look for (folded when case is ignored), tried in two ways. The quick way jumps with
// memchr to each byte equal to the part's first and compares the part there, like a plain byte
// search. Its cost per candidate is the part's length, so each search holds a budget of work in
// proportion to the text; once that is spent it goes on with Knuth-Morris-Pratt, which no
// repetitive part and no run of occurrences rejected for starting inside a character can make
// quadratic.
class PartMatcher {
 public:
  PartMatcher(std::string_view part, bool ignoreCase, std::size_t textSize)
      : part_(part), ignoreCase_(ignoreCase), budget_(2 * textSize + 4096) {
    if (ignoreCase_) {
      for (char& c : part_) c = static_cast<char>(kAsciiFold[static_cast<unsigned char>(c)]);
    }
  }

  std::size_t size() const { return part_.size(); }
  unsigned char First() const { return ByteAt(part_, 0); }

  // The quick way is open while budget is left and memchr can find the first byte (a letter
  // has two forms when case is ignored).
  bool MayTakeQuickWay() const { return budget_ > 0 && (!ignoreCase_ || !IsAsciiLetter(First())); }

  // Whether the part stands at `i`, where the quick way found its first byte.
  bool EqualAt(std::string_view text, std::size_t i) {
    budget_ -= std::min(budget_, part_.size());
    if (!ignoreCase_) {
      // The last byte first turns most candidates away at once; a short part is compared in
      // place, which costs less than a call.
      const char* at = text.data() + i;
      if (at[part_.size() - 1] != part_.back()) return false;
      if (part_.size() > 16) return std::memcmp(at, part_.data(), part_.size()) == 0;
      for (std::size_t k = 1; k + 1 < part_.size(); ++k) {
        if (at[k] != part_[k]) return false;
      }
      return true;
    }
    for (std::size_t k = 0; k < part_.size(); ++k) {
      if (kAsciiFold[ByteAt(text, i + k)] != ByteAt(part_, k)) return false;
    }
    return true;
  }

  // Knuth-Morris-Pratt: feeds one text byte; true when the last size() bytes fed match.
  bool Feed(unsigned char b) {
    if (failure_.empty()) BuildFailure();
    const unsigned char c = ignoreCase_ ? kAsciiFold[b] : b;
    while (matched_ > 0 && c != ByteAt(part_, matched_)) matched_ = failure_[matched_ - 1];
    if (c == ByteAt(part_, matched_)) ++matched_;
    if (matched_ < part_.size()) return false;
    matched_ = failure_[matched_ - 1];
    return true;
  }

  void Reset() { matched_ = 0; }

 private:
  void BuildFailure() {
    failure_.assign(part_.size(), 0);
    std::size_t k = 0;
    for (std::size_t i = 1; i < part_.size(); ++i) {
      while (k > 0 && part_[i] != part_[k]) k = failure_[k - 1];
      if (part_[i] == part_[k]) ++k;
      failure_[i] = k;
    }
  }

  std::string part_;
  bool ignoreCase_;
  std::size_t budget_;
  std::vector<std::size_t> failure_;
  std::size_t matched_ = 0;
};

std::string Reversed(std::string_view text) { return std::string(text.rbegin(), text.rend()); }

// Occurrences of a part that begin where a character begins, from left to right.
class ForwardSearch {
 public:
  ForwardSearch(std::string_view text, std::string_view part, bool ignoreCase)
      : text_(text), matcher_(part, ignoreCase, text.size()), starts_(text) {}

  // The first occurrence at or after `from`, or kNotFound.
  std::size_t Next(std::size_t from) {
    const std::size_t m = matcher_.size();
    if (from >= text_.size() || text_.size() - from < m) return kNotFound;
    const std::size_t lastStart = text_.size() - m;  // the last index where the part fits
    std::size_t i = from;
    while (matcher_.MayTakeQuickWay()) {
      const void* hit = std::memchr(text_.data() + i, matcher_.First(), lastStart + 1 - i);
      if (hit == nullptr) return kNotFound;
      i = static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data());
      if (matcher_.EqualAt(text_, i) && starts_.IsStart(i)) return i;
      if (++i > lastStart) return kNotFound;
    }
    matcher_.Reset();
    for (; i < text_.size(); ++i) {
      if (matcher_.Feed(ByteAt(text_, i)) && starts_.IsStart(i + 1 - m)) return i + 1 - m;
    }
    return kNotFound;
  }

 private:
  std::string_view text_;
  PartMatcher matcher_;
  RisingCharStarts starts_;
};

// The last occurrence of a part that begins where a character begins and ends within the first
// `limit` bytes: the same two ways, from the end backwards (Knuth-Morris-Pratt on the reversed
// part), stopping at the first hit.
std::size_t LastOccurrence(std::string_view text, std::string_view part, std::size_t limit,
                           bool ignoreCase) {
  limit = std::min(limit, text.size());
  if (limit < part.size()) return kNotFound;
  FallingCharStarts starts(text);
  // Quick way: the candidates are the indexes where the part fits below the limit.
  PartMatcher forward(part, ignoreCase, limit);
  std::size_t end = limit - part.size() + 1;  // candidates lie below this index
  while (forward.MayTakeQuickWay()) {
    const void* hit = memrchr(text.data(), forward.First(), end);
    if (hit == nullptr) return kNotFound;
    const std::size_t i = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if (forward.EqualAt(text, i) && starts.IsStart(i)) return i;
    if (i == 0) return kNotFound;
    end = i;
  }
  PartMatcher backward(Reversed(part), ignoreCase, limit);
  const std::size_t m = part.size();
  for (std::size_t i = end + m - 1; i-- > 0;) {
    if (backward.Feed(ByteAt(text, i)) && starts.IsStart(i)) return i;
  }
  return kNotFound;
}

// Calls onChar(index, length) for every character, in order.
template <typename OnChar>
void ForEachChar(std::string_view text, OnChar onChar) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = CharLength(text, i);
    onChar(i, length);
    i += length;
  }
}

// The ASCII form of GBK full-width forms (row A3 holds "！" to "～"; A1A1 is the ideographic
// space).
Text FullWidthToAscii(std::string_view text) {
  Text out;
  out.reserve(text.size());
  ForEachChar(text, [&](std::size_t i, std::size_t length) {
    if (length == 2) {
      const unsigned char lead = ByteAt(text, i);
      const unsigned char trail = ByteAt(text, i + 1);
      if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
        out += static_cast<char>(trail - 0x80);
        return;
      }
      if (lead == 0xA1 && trail == 0xA1) {
        out += ' ';
        return;
      }
    }
    out.append(text.substr(i, length));
  });
  return out;
}

bool IsCWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

int FindText(const Text& text, const Text& part, int start, bool ignoreCase) {
  const std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (from >= text.size()) return -1;
  if (part.empty()) return 1;
  return ToPosition(ForwardSearch(text, part, ignoreCase).Next(from));
}

int FindLast(const Text& text, const Text& part, std::optional<int> before, bool ignoreCase) {
  std::size_t limit = text.size();
  if (before.has_value()) {
    if (*before <= 1) return -1;
    limit = std::min(limit, static_cast<std::size_t>(*before) - 1);
  }
  if (limit == 0) return -1;
  if (part.empty()) return 1;
  return ToPosition(LastOccurrence(text, part, limit, ignoreCase));
}

Text TextLeft(const Text& text, int n) {
  if (n <= 0) return {};
  return text.substr(0, static_cast<std::size_t>(n));
}

Text TextRight(const Text& text, int n) {
  if (n <= 0) return {};
  const std::size_t count = std::min(text.size(), static_cast<std::size_t>(n));
  return text.substr(text.size() - count);
}

Text TextMid(const Text& text, int start, int n) {
  if (start < 1 || n <= 0 || static_cast<std::size_t>(start) > text.size()) return {};
  return text.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(n));
}

Text ToLowerAscii(const Text& text) {
  Text out = text;
  ForEachChar(text, [&out](std::size_t i, std::size_t length) {
    if (length == 1) out[i] = static_cast<char>(kAsciiFold[ByteAt(out, i)]);
  });
  return out;
}

Text TrimSpaces(const Text& text) {
  std::size_t begin = text.size();
  std::size_t end = 0;
  ForEachChar(text, [&](std::size_t i, std::size_t length) {
    if (IsSpaceAt(text, i, length)) return;
    if (begin == text.size()) begin = i;
    end = i + length;
  });
  return begin < end ? text.substr(begin, end - begin) : Text{};
}

Text RemoveSpaces(const Text& text) {
  Text out;
  out.reserve(text.size());
  ForEachChar(text, [&](std::size_t i, std::size_t length) {
    if (!IsSpaceAt(text, i, length)) out.append(text, i, length);
  });
  return out;
}

Text ReplaceText(const Text& text, const Text& part, const Text& replacement, bool ignoreCase) {
  if (text.empty() || part.empty()) return text;
  ForwardSearch search(text, part, ignoreCase);
  Text out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (std::size_t hit; (hit = search.Next(pos)) != kNotFound; pos = hit + part.size()) {
    // A result whose positions no longer fit the integer positions is out of reach: empty.
    if (out.size() + (hit - pos) + replacement.size() >= static_cast<std::size_t>(INT_MAX)) {
      return {};
    }
    out.append(text, pos, hit - pos);
    out += replacement;
  }
  out.append(text, pos);
  return out;
}

TextList SplitText(const Text& text, const Text& separator) {
  TextList pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) {
    pieces.push_back(text);
    return pieces;
  }
  ForwardSearch search(text, separator, false);
  std::size_t pos = 0;
  for (std::size_t hit; (hit = search.Next(pos)) != kNotFound; pos = hit + separator.size()) {
    pieces.push_back(text.substr(pos, hit - pos));
  }
  // An empty piece after the final separator is not a piece.
  if (pos < text.size()) pieces.push_back(text.substr(pos));
  return pieces;
}

int TextToInt(const Text& text) {
  const Text ascii = FullWidthToAscii(text);
  std::size_t i = 0;
  while (i < ascii.size() && IsCWhiteSpace(ascii[i])) ++i;
  bool negative = false;
  if (i < ascii.size() && (ascii[i] == '+' || ascii[i] == '-')) {
    negative = ascii[i] == '-';
    ++i;
  }
  // Too many digits for 32 bits give the nearest integer that fits.
  const std::int64_t cap = negative ? -static_cast<std::int64_t>(INT_MIN) : INT_MAX;
  std::int64_t value = 0;
  for (; i < ascii.size() && ascii[i] >= '0' && ascii[i] <= '9'; ++i) {
    value = std::min(cap, value * 10 + (ascii[i] - '0'));
  }
  return static_cast<int>(negative ? -value : value);
}

Text TextBetween(const Text& text, const Text& startMarker, const Text& endMarker, int start,
                 bool ignoreCase) {
  // The quote marker lets a marker carry a double quote. Replaced as any text is here, where a
  // character begins, not byte for byte as in a pattern.
  static const Text kQuoteMarkerText(kQuoteMarker);
  const Text startText = ReplaceText(startMarker, kQuoteMarkerText, "\"");
  const Text endText = ReplaceText(endMarker, kQuoteMarkerText, "\"");
  std::int64_t c = FindText(text, startText, start, ignoreCase);
  if (c == -1) return {};
  c += static_cast<std::int64_t>(startText.size());
  if (c > static_cast<std::int64_t>(text.size())) return {};
  const int d = FindText(text, endText, static_cast<int>(c), ignoreCase);
  if (d == -1) return {};
  return TextMid(text, static_cast<int>(c), static_cast<int>(d - c));
}

Text HeaderValue(const Text& headerLine) {
  const int p = FindText(headerLine, ":");
  if (p == -1) return {};
  return TrimSpaces(headerLine.substr(static_cast<std::size_t>(p)));
}

}  // namespace vorlane
