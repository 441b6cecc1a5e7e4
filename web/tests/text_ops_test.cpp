// SPDX-License-Identifier: MIT
#include "web/internal/text_ops.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace vorlane {
namespace {

// GBK test bytes. An ASCII byte right after a \x escape is written in hex as well, so that it
// cannot run into the escape.
const Text kZhong = "\xD6\xD0";                 // 中
const Text kWen = "\xCE\xC4";                   // 文
const Text kLeadA = "\xB0\x41";                 // a two-byte character whose second byte is "A"
const Text kIdeoSpace = "\xA1\xA1";             // the ideographic space
const Text kQuoteEscape = "#\xD2\xFD\xBA\xC5";  // #引号

// ---------------------------------------------------------------------------------------------
// A plain reference: step the characters from the start, try a match at every character start.

std::vector<bool> RefCharStarts(const Text& text) {
  std::vector<bool> starts(text.size() + 1, false);
  for (std::size_t i = 0; i < text.size();) {
    starts[i] = true;
    const bool twoBytes =
        static_cast<unsigned char>(text[i]) >= 0x80 && i + 1 < text.size() && text[i + 1] != '\0';
    i += twoBytes ? 2 : 1;
  }
  return starts;
}

char RefFold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool RefMatchAt(const Text& text, const Text& part, std::size_t i, bool ignoreCase) {
  if (i + part.size() > text.size()) return false;
  for (std::size_t k = 0; k < part.size(); ++k) {
    const char a = text[i + k];
    const char b = part[k];
    if (ignoreCase ? RefFold(a) != RefFold(b) : a != b) return false;
  }
  return true;
}

int RefFind(const Text& text, const Text& part, int start, bool ignoreCase) {
  const long long from = start <= 1 ? 1 : start;
  if (from > static_cast<long long>(text.size())) return -1;
  if (part.empty()) return 1;
  const std::vector<bool> starts = RefCharStarts(text);
  for (std::size_t i = static_cast<std::size_t>(from) - 1; i < text.size(); ++i) {
    if (starts[i] && RefMatchAt(text, part, i, ignoreCase)) return static_cast<int>(i) + 1;
  }
  return -1;
}

int RefFindLast(const Text& text, const Text& part, std::optional<int> before, bool ignoreCase) {
  long long limit = static_cast<long long>(text.size());
  if (before) limit = std::min(limit, static_cast<long long>(*before) - 1);
  if (limit <= 0) return -1;
  if (part.empty()) return 1;
  const std::vector<bool> starts = RefCharStarts(text);
  int last = -1;
  for (std::size_t i = 0; i + part.size() <= static_cast<std::size_t>(limit); ++i) {
    if (starts[i] && RefMatchAt(text, part, i, ignoreCase)) last = static_cast<int>(i) + 1;
  }
  return last;
}

// Splits at every non-overlapping match, left to right; the pieces and the replaced text.
struct RefCut {
  TextList pieces;
  Text replaced;
};

RefCut RefCutAt(const Text& text, const Text& part, const Text& replacement, bool ignoreCase) {
  RefCut cut;
  const std::vector<bool> starts = RefCharStarts(text);
  Text piece;
  for (std::size_t i = 0; i < text.size();) {
    if (starts[i] && RefMatchAt(text, part, i, ignoreCase)) {
      cut.pieces.push_back(piece);
      piece.clear();
      cut.replaced += replacement;
      i += part.size();
    } else {
      piece += text[i];
      cut.replaced += text[i];
      ++i;
    }
  }
  if (!piece.empty()) cut.pieces.push_back(piece);
  return cut;
}

// Random texts over a small alphabet dense in the awkward bytes: lead bytes, a lone 0x80 at any
// place, the halves of the ideographic space, letters of both cases, a zero byte now and then.
class RandomTexts {
 public:
  Text Make(std::size_t maxLength) {
    static const char kAlphabet[] = {'a',    'A',    'b',    ' ',    ':', '\x80',
                                     '\xA1', '\xB0', '\xC1', '\xFE', 'a', '\xA1'};
    std::uniform_int_distribution<std::size_t> length(0, maxLength);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 1);
    std::uniform_int_distribution<int> zero(0, 60);
    Text text(length(rng_), ' ');
    for (char& c : text) c = zero(rng_) == 0 ? '\0' : kAlphabet[pick(rng_)];
    return text;
  }
  // A part often cut out of the text itself, so that most searches find something.
  Text PartOf(const Text& text) {
    std::uniform_int_distribution<int> coin(0, 2);
    if (text.empty() || coin(rng_) == 0) return Make(3);
    std::uniform_int_distribution<std::size_t> at(0, text.size() - 1);
    const std::size_t from = at(rng_);
    std::uniform_int_distribution<std::size_t> length(1,
                                                      std::min<std::size_t>(4, text.size() - from));
    return text.substr(from, length(rng_));
  }
  int Position(const Text& text) {
    std::uniform_int_distribution<int> pos(-1, static_cast<int>(text.size()) + 2);
    return pos(rng_);
  }
  bool Coin() { return std::uniform_int_distribution<int>(0, 1)(rng_) == 1; }

 private:
  std::mt19937 rng_{20240611};
};

TEST(TextSearchAgainstReference, RandomTextsGiveTheReferenceResults) {
  RandomTexts random;
  for (int round = 0; round < 20000; ++round) {
    const Text text = random.Make(24);
    const Text part = random.PartOf(text);
    const Text replacement = random.Make(2);
    const bool ignoreCase = random.Coin();
    const int start = random.Position(text);
    const std::optional<int> before =
        random.Coin() ? std::optional<int>(random.Position(text)) : std::nullopt;
    SCOPED_TRACE(::testing::Message() << "round " << round);

    ASSERT_EQ(FindText(text, part, start, ignoreCase), RefFind(text, part, start, ignoreCase));
    ASSERT_EQ(FindLast(text, part, before, ignoreCase),
              RefFindLast(text, part, before, ignoreCase));
    if (text.empty() || part.empty()) continue;
    const RefCut cut = RefCutAt(text, part, replacement, ignoreCase);
    ASSERT_EQ(ReplaceText(text, part, replacement, ignoreCase), cut.replaced);
    if (!ignoreCase) {
      ASSERT_EQ(SplitText(text, part), cut.pieces);
    }
  }
}

// Long texts over two bytes with long parts cut out of them: so many candidates that the searches
// leave the quick byte search for their linear fallback part-way through.
TEST(TextSearchAgainstReference, LongRepetitiveTextsGiveTheReferenceResults) {
  std::mt19937 rng(77);
  std::uniform_int_distribution<int> coin(0, 1);
  for (int round = 0; round < 60; ++round) {
    Text text(3000, 'a');
    for (char& c : text) c = coin(rng) == 0 ? 'a' : '\xB0';
    const std::size_t from = std::uniform_int_distribution<std::size_t>(0, 2600)(rng);
    const std::size_t length = std::uniform_int_distribution<std::size_t>(2, 300)(rng);
    Text part = text.substr(from, length);
    if (round % 3 == 0) part.back() = 'x';  // found nowhere
    const bool ignoreCase = round % 4 == 1;
    if (ignoreCase) part.front() = 'A';
    const int start = std::uniform_int_distribution<int>(0, 2000)(rng);
    const int before = std::uniform_int_distribution<int>(1000, 3001)(rng);
    SCOPED_TRACE(::testing::Message() << "round " << round);

    ASSERT_EQ(FindText(text, part, start, ignoreCase), RefFind(text, part, start, ignoreCase));
    ASSERT_EQ(FindLast(text, part, before, ignoreCase),
              RefFindLast(text, part, before, ignoreCase));
    ASSERT_EQ(ReplaceText(text, part, "-", ignoreCase),
              RefCutAt(text, part, "-", ignoreCase).replaced);
  }
}

// ---------------------------------------------------------------------------------------------

struct FindCase {
  Text text;
  Text part;
  int start;
  bool ignoreCase;
  int expected;
};

TEST(FindText, PositionsFromOneOnCharacterStarts) {
  const FindCase cases[] = {
      {"abcabc", "bc", 0, false, 2},
      {"abcabc", "bc", 1, false, 2},
      {"abcabc", "bc", 3, false, 5},
      {"abcabc", "bc", 6, false, -1},
      {"abcabc", "bc", 7, false, -1},  // one past the last byte
      {"abcabc", "BC", 0, false, -1},
      {"abcabc", "BC", 0, true, 2},
      {"abc", "abcd", 0, false, -1},
      {kLeadA, "A", 0, false, -1},  // the second byte of a character is no match start
      {kLeadA + "A", "A", 0, false, 3},
      {kLeadA + "A", "A", 2, false, 3},  // a start inside a character
      {kZhong + kWen, kWen, 0, false, 3},
      {kZhong + kWen, "\xD0\xCE", 0, false, -1},     // bytes straddling two characters
      {"\x80\x61\x80", "a", 0, false, -1},           // 0x80 pairs with the byte after it
      {"a\x80", "\x80", 0, false, 2},                // a lead byte at the very end stands alone
      {"ab" + kZhong, "\xD6", 0, false, 3},          // a part may end inside a character
      {"\xB0\x41\xB0\x61", "\xB0\x61", 0, true, 1},  // the fold reaches second bytes
      {"ab", "", 0, false, 1},                       // an empty part over a non-empty range
      {"ab", "", 2, false, 1},
      {"ab", "", 3, false, -1},
      {"", "", 0, false, -1},
      {"", "a", 0, false, -1},
      {"abc", "c", INT_MIN, false, 3},
      {"abc", "c", -5, false, 3},
      {"abc", "a", INT_MAX, false, -1},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text) + " / " + ::testing::PrintToString(c.part));
    EXPECT_EQ(FindText(c.text, c.part, c.start, c.ignoreCase), c.expected);
  }
}

struct FindLastCase {
  Text text;
  Text part;
  std::optional<int> before;
  bool ignoreCase;
  int expected;
};

TEST(FindLast, LastOccurrenceWhollyBeforeTheLimit) {
  const FindLastCase cases[] = {
      {"a:b:c", ":", std::nullopt, false, 4},
      {"a:b:c", ":", 4, false, 2},  // before the second colon
      {"a:b:c", ":", 5, false, 4},
      {"a:b:c", ":", 2, false, -1},
      {"a:b:c", ":", 1, false, -1},
      {"a:b:c", ":", 0, false, -1},
      {"a:b:c", ":", INT_MIN, false, -1},
      {"a:b:c", ":", INT_MAX, false, 4},
      {"abab", "ab", 4, false, 1},            // the second "ab" reaches position 4
      {"aaa", "aa", std::nullopt, false, 2},  // overlapping occurrences count
      {"xAbab", "AB", std::nullopt, true, 4},
      {"a" + kLeadA, "A", std::nullopt, false, -1},
      {"a.", ".", 2, false, -1},  // a dot in the last byte of the range only
      {"ab", "", std::nullopt, false, 1},
      {"ab", "", 2, false, 1},
      {"ab", "", 1, false, -1},
      {"", "", std::nullopt, false, -1},
  };
  for (const FindLastCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text) + " / " + ::testing::PrintToString(c.part));
    EXPECT_EQ(FindLast(c.text, c.part, c.before, c.ignoreCase), c.expected);
  }
}

TEST(CountingOperations, CountBytesWithinBounds) {
  const Text text = "ab" + kZhong;         // four bytes
  EXPECT_EQ(TextLeft(text, 3), "ab\xD6");  // counting may cut a character
  EXPECT_EQ(TextLeft(text, 0), "");
  EXPECT_EQ(TextLeft(text, -1), "");
  EXPECT_EQ(TextLeft(text, INT_MIN), "");
  EXPECT_EQ(TextLeft(text, 4), text);
  EXPECT_EQ(TextLeft(text, INT_MAX), text);
  EXPECT_EQ(TextRight(text, 1), "\xD0");
  EXPECT_EQ(TextRight(text, 0), "");
  EXPECT_EQ(TextRight(text, INT_MIN), "");
  EXPECT_EQ(TextRight(text, INT_MAX), text);
  EXPECT_EQ(TextMid(text, 2, 2), "b\xD6");
  EXPECT_EQ(TextMid(text, 3, INT_MAX), kZhong);
  EXPECT_EQ(TextMid(text, 4, 9), "\xD0");
  EXPECT_EQ(TextMid(text, 5, 1), "");  // beyond the end
  EXPECT_EQ(TextMid(text, 0, 2), "");
  EXPECT_EQ(TextMid(text, INT_MIN, INT_MAX), "");
  EXPECT_EQ(TextMid(text, INT_MAX, 1), "");
  EXPECT_EQ(TextMid(text, 1, 0), "");
  EXPECT_EQ(TextMid(text, 1, INT_MIN), "");
  EXPECT_EQ(TextMid("", 1, 1), "");
}

struct MapCase {
  Text input;
  Text expected;
};

TEST(ToLowerAscii, FoldsOnlySingleByteLetters) {
  const MapCase cases[] = {
      {"AbC-Z@[", "abc-z@["},
      {kLeadA + "A", kLeadA + "a"},  // "A" as a second byte stays
      {"\xA3\xC1", "\xA3\xC1"},      // a full-width letter is not an ASCII letter
      {"X\xB0", "x\xB0"},            // a truncated character at the end
      {"", ""},
  };
  for (const MapCase& c : cases) EXPECT_EQ(ToLowerAscii(c.input), c.expected);
}

TEST(TrimSpaces, TrimsOnlyAsciiAndIdeographicSpaces) {
  const MapCase cases[] = {
      {"  a b  ", "a b"},
      {kIdeoSpace + " a" + kIdeoSpace + "b " + kIdeoSpace, "a" + kIdeoSpace + "b"},
      {"\ta\r", "\ta\r"},  // tab and CR are not spaces
      {"   ", ""},
      {kIdeoSpace + kIdeoSpace, ""},
      {"", ""},
      // The last two bytes are A1 A1 but not a character: \xB0\xA1 is one, \xA1 stands alone.
      {"\xB0\xA1\xA1", "\xB0\xA1\xA1"},
      {" \xA1", "\xA1"},  // half an ideographic space is no space
  };
  for (const MapCase& c : cases) EXPECT_EQ(TrimSpaces(c.input), c.expected);
}

TEST(RemoveSpaces, RemovesEverySpaceCharacter) {
  const MapCase cases[] = {
      {" a b" + kIdeoSpace + "c ", "abc"},      {"a\tb", "a\tb"},
      {"\xB0\xA1\xA1 ", "\xB0\xA1\xA1 "},  // the last A1 takes the space as its second byte
      {kZhong + " " + kZhong, kZhong + kZhong}, {"", ""},
  };
  for (const MapCase& c : cases) EXPECT_EQ(RemoveSpaces(c.input), c.expected);
}

struct ReplaceCase {
  Text text;
  Text part;
  Text replacement;
  bool ignoreCase;
  Text expected;
};

TEST(ReplaceText, ReplacesNonOverlappingOccurrencesLeftToRight) {
  const ReplaceCase cases[] = {
      {"a-b-c", "-", "+", false, "a+b+c"},
      {"aaaa", "aa", "b", false, "bb"},
      {"aaa", "aa", "b", false, "ba"},
      {"aXa", "x", "", true, "aa"},
      {"Set-cookie: a; SET-COOKIE: b", "set-cookie", "Set-Cookie", true,
       "Set-Cookie: a; Set-Cookie: b"},
      {"ab", "ab", "abab", false, "abab"},  // the replacement is not scanned again
      {kLeadA + "A", "A", "x", false, kLeadA + "x"},
      {"abc", "", "x", false, "abc"},
      {"", "a", "x", false, ""},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReplaceText(c.text, c.part, c.replacement, c.ignoreCase), c.expected);
  }
}

struct SplitCase {
  Text text;
  Text separator;
  TextList expected;
};

TEST(SplitText, KeepsInnerEmptyPiecesButNotATrailingOne) {
  const SplitCase cases[] = {
      {"a\r\n\r\nb\r\n", "\r\n", {"a", "", "b"}},
      {";a;;b", ";", {"", "a", "", "b"}},
      {"a;;", ";", {"a", ""}},
      {";", ";", {""}},
      {"abc", ";", {"abc"}},
      {"abc", "", {"abc"}},
      {"", ";", {}},
      {"", "", {}},
      {"a:B:b", "b", {"a:B:"}},                 // the separator is matched exactly
      {kLeadA + "A" + "A", "A", {kLeadA, ""}},  // no split on a second byte
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    const TextList pieces = SplitText(c.text, c.separator);
    ASSERT_EQ(pieces.size(), c.expected.size());
    EXPECT_EQ(pieces, c.expected);
  }
}

TEST(TextToInt, ReadsFullWidthFormsSignsAndDigits) {
  const struct {
    Text text;
    int expected;
  } cases[] = {
      {"8080", 8080},
      {"  -12abc", -12},
      {"+7", 7},
      {"\t\r\n 5", 5},
      {"\xA3\xB1\xA3\xB2", 12},               // full-width digits
      {kIdeoSpace + "\xA3\xAD\xA3\xB3", -3},  // ideographic space, full-width minus
      {"\xA3\xB4\x35", 45},
      {"12\xA3\xC1\x33", 12},  // a full-width letter ends the digits
      {"\xB0\xA3\xB1", 0},     // A3 as a second byte is not full-width
      {"", 0},
      {":", 0},
      {"-", 0},
      {"abc", 0},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},  // too large: the nearest that fits
      {"-2147483648", INT_MIN},
      {"-99999999999999999999999", INT_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(TextToInt(c.text), c.expected);
  }
}

struct BetweenCase {
  Text text;
  Text startMarker;
  Text endMarker;
  int start;
  bool ignoreCase;
  Text expected;
};

TEST(TextBetween, TakesTheFirstEndMarkerAfterTheFirstStartMarker) {
  const BetweenCase cases[] = {
      {"a=1; b=2", "a=", ";", 0, false, "1"},
      {"a=1; b=2", "a=", "#", 0, false, ""},   // no end marker
      {"a=1; b=2", "c=", ";", 0, false, ""},   // no start marker
      {"a=1; b=2", "b=2", ";", 0, false, ""},  // the start marker ends the text
      {"a=1; b=2", "=", ";", 0, false, "1"},
      {"a=1; b=2", "=", "", 0, false, ""},
      {"a==b", "=", "=", 0, false, ""},  // the markers touch
      {"x;a=1;a=2;", "a=", ";", 3, false, "1"},
      {"x;a=1;a=2;", "a=", ";", 4, false, "2"},
      {"X;A=1;", "a=", ";", 0, true, "1"},
      {"<a href=\"/p/1\">", "href=" + kQuoteEscape, kQuoteEscape, 0, false, "/p/1"},
      {"", "a", "b", 0, false, ""},
      {"a=1;", "a=", ";", INT_MAX, false, ""},
  };
  for (const BetweenCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextBetween(c.text, c.startMarker, c.endMarker, c.start, c.ignoreCase), c.expected);
  }
}

TEST(HeaderValue, TrimmedTextAfterTheFirstColon) {
  const MapCase cases[] = {
      {"Server:  demo ", "demo"},           {"no colon", ""}, {"a:b:c", "b:c"},
      {"Location: /x\r", "/x\r"},  // CR is no space
      {"X:" + kIdeoSpace + kZhong, kZhong}, {":", ""},        {"", ""},
  };
  for (const MapCase& c : cases) EXPECT_EQ(HeaderValue(c.input), c.expected);
}

// ---------------------------------------------------------------------------------------------
// Large and hostile texts: these finish quickly only if the scans stay linear.

constexpr std::size_t kMiB = 1 << 20;

Text Repeat(const Text& unit, std::size_t totalBytes) {
  Text text;
  text.reserve(totalBytes + unit.size());
  while (text.size() < totalBytes) text += unit;
  return text;
}

TEST(LargeTexts, ReplaceAndSplitAMebibyte) {
  const Text unit = kZhong + "ab," + kWen;  // 7 bytes, one comma
  const Text text = Repeat(unit, kMiB);
  const std::size_t units = text.size() / unit.size();

  const Text replaced = ReplaceText(text, ",", ";;");
  EXPECT_EQ(replaced.size(), text.size() + units);
  EXPECT_EQ(ReplaceText(replaced, ";;", ","), text);

  const TextList pieces = SplitText(text, ",");
  ASSERT_EQ(pieces.size(), units + 1);
  EXPECT_EQ(pieces.front(), kZhong + "ab");
  EXPECT_EQ(pieces[1], kWen + kZhong + "ab");
  EXPECT_EQ(pieces.back(), kWen);

  const Text spaces = Repeat(kIdeoSpace + " ", kMiB);
  EXPECT_EQ(TrimSpaces(spaces), "");
  EXPECT_EQ(RemoveSpaces(spaces + "x" + spaces), "x");
  EXPECT_EQ(ToLowerAscii(Repeat(kLeadA + "A", kMiB)), Repeat(kLeadA + "a", kMiB));
}

TEST(LargeTexts, RepetitivePartsDoNotMakeSearchesQuadratic) {
  const Text as(kMiB, 'a');
  const Text part = Text(4096, 'a') + "b";
  EXPECT_EQ(FindText(as, part), -1);
  EXPECT_EQ(FindLast(as, part), -1);
  EXPECT_EQ(FindLast(as, Text(4096, 'a')), static_cast<int>(kMiB - 4096 + 1));
  EXPECT_EQ(ReplaceText(as, Text(4096, 'a'), "b"), Text(kMiB / 4096, 'b'));

  // Every candidate starts on a second byte and is rejected: "\xC1\x61" is one character.
  const Text pairs = Repeat("\xC1\x61", kMiB);
  Text onSecondBytes = "a";
  onSecondBytes += Repeat("\xC1\x61", 4096);
  EXPECT_EQ(FindText(pairs, onSecondBytes), -1);
  EXPECT_EQ(FindLast(pairs, onSecondBytes), -1);
  EXPECT_EQ(ReplaceText(pairs, onSecondBytes, "x"), pairs);
  EXPECT_EQ(SplitText(pairs, onSecondBytes).size(), 1u);

  // A long run of bytes of 0x80 and above pairs up from its start: after an odd number of them
  // the last one pairs with the "A", after an even number the "A" stands alone.
  EXPECT_EQ(FindText(Text(kMiB - 1, '\xB0') + "A", "\xB0\x41"), static_cast<int>(kMiB - 1));
  EXPECT_EQ(FindText(Text(kMiB, '\xB0') + "A", "\xB0\x41"), -1);
  Text afterAscii = "x";
  afterAscii.append(kMiB - 1, '\xB0');
  afterAscii += "A";
  EXPECT_EQ(FindText(afterAscii, "\xB0\x41"), static_cast<int>(kMiB));
  EXPECT_EQ(FindLast(Text(kMiB, '\xB0'), "\xB0\xB0"), static_cast<int>(kMiB - 1));
}

TEST(LargeTexts, FindsANeedleAtTheEndOfAMebibyte) {
  const Text text = Repeat(kZhong + "ab " + kWen, kMiB) + "needle";
  EXPECT_EQ(FindText(text, "needle"), static_cast<int>(text.size()) - 5);
  EXPECT_EQ(FindText(text, "NEEDLE", 1, true), static_cast<int>(text.size()) - 5);
  EXPECT_EQ(FindLast(text, kZhong), static_cast<int>(text.size()) - 6 - 7 + 1);
  EXPECT_EQ(TextBetween(text, kWen + "need", "e"), "l");
}

}  // namespace
}  // namespace vorlane
