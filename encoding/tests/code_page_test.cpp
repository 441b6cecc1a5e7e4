// SPDX-License-Identifier: MIT
#include "encoding/code_page.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <string>
#include <utility>
#include <vector>

#include "testsupport/test_bytes.h"

namespace vorlane {
namespace {

using test::HexBytes;
using test::HexText;
using test::ToHex;

// One case of Utf8ToAnsi. `name` becomes the gtest parameter name, so it must be a valid, unique
// test-name suffix. `gbkHex` is spaced upper-case hex in the form ToHex prints, so the comparison
// is a plain string match.
struct Utf8ToAnsiCase {
  const char* name;
  std::string utf8;
  const char* gbkHex;
};

// Hex of the result beside hex of the expectation, so that a failure shows the bytes.
class Utf8ToAnsiTest : public testing::TestWithParam<Utf8ToAnsiCase> {};

// Utf8ToAnsi returns no terminator, so the expected bytes end with the last character. The empty
// case expects an empty string.
TEST_P(Utf8ToAnsiTest, GivesTheWindowsTableBytes) {
  const Utf8ToAnsiCase& c = GetParam();
  EXPECT_EQ(ToHex(Utf8ToAnsi(c.utf8)), c.gbkHex);
}

// The cases set the substitution rules. An unmappable scalar value gives one `?` whatever its
// length: the four-byte sequence in EmojiIsOneQuestionMark gives 41 3F 42. A sequence cut short
// gives one `?` for the whole partial sequence: E4 B8 then 41 gives 3F 41. Overlong, surrogate and
// beyond-U+10FFFF sequences give one `?` per byte. A combining mark is not composed with its base.
// A zero byte ends the input.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToAnsiTest,
    testing::Values(
        Utf8ToAnsiCase{"Chinese", HexText("E4 B8 AD E6 96 87"), "D6 D0 CE C4"},
        Utf8ToAnsiCase{"Empty", "", ""},
        Utf8ToAnsiCase{"AsciiMarkup", "<a href=\"/x\">", "3C 61 20 68 72 65 66 3D 22 2F 78 22 3E"},
        Utf8ToAnsiCase{"EuroIsByte80", HexText("E2 82 AC"), "80"},
        Utf8ToAnsiCase{"UserDefinedArea", HexText("EE 80 80"), "AA A1"},
        Utf8ToAnsiCase{"LatinWithAccent", HexText("C3 A9"), "A8 A6"},
        Utf8ToAnsiCase{"NoBreakSpaceLacking", HexText("C2 A0"), "3F"},
        Utf8ToAnsiCase{"EmojiIsOneQuestionMark", HexText("41 F0 9F 98 80 42"), "41 3F 42"},
        Utf8ToAnsiCase{"OhmSignLacking", HexText("E2 84 A6"), "3F"},
        Utf8ToAnsiCase{"CompatibilityIdeographKept", HexText("EF A8 8C"), "FE 40"},
        Utf8ToAnsiCase{"CombiningMarkNotComposed", HexText("65 CC 81"), "65 3F"},
        Utf8ToAnsiCase{"InvalidLeadByte", HexText("41 FF 42"), "41 3F 42"},
        Utf8ToAnsiCase{"TruncatedAtEnd", HexText("41 E4 B8"), "41 3F"},
        Utf8ToAnsiCase{"TruncatedBeforeAscii", HexText("E4 B8 41"), "3F 41"},
        Utf8ToAnsiCase{"OverlongEachByte", HexText("C0 AF"), "3F 3F"},
        Utf8ToAnsiCase{"EncodedSurrogateEachByte", HexText("ED A0 80"), "3F 3F 3F"},
        Utf8ToAnsiCase{"BeyondUnicodeEachByte", HexText("F4 90 80 80"), "3F 3F 3F 3F"},
        Utf8ToAnsiCase{"StopsAtZeroByte", std::string("A\0B", 3), "41"},
        // Default-ignorable characters that GBK lacks are visible as `?` too, one each.
        Utf8ToAnsiCase{"ZeroWidthSpace", HexText("61 E2 80 8B 62"), "61 3F 62"},
        Utf8ToAnsiCase{"LeadingByteOrderMark", HexText("EF BB BF 3C 68"), "3F 3C 68"},
        Utf8ToAnsiCase{"HeartWithVariationSelector", HexText("E2 9D A4 EF B8 8F"), "3F 3F"},
        Utf8ToAnsiCase{"SupplementaryTag", HexText("41 F3 A0 80 81 42"), "41 3F 42"}),
    [](const testing::TestParamInfo<Utf8ToAnsiCase>& testCase) { return testCase.param.name; });

// One case of MultiByteToWide. `codePage` may be one the routine refuses. `wideHex` is
// little-endian UTF-16, terminator included.
struct ToWideCase {
  const char* name;
  std::string text;
  int codePage;
  const char* wideHex;
};

class MultiByteToWideTest : public testing::TestWithParam<ToWideCase> {};

// Every accepted conversion ends with exactly one zero unit, "00 00", even for empty text. Only a
// refused code page gives no bytes at all.
TEST_P(MultiByteToWideTest, GivesUnitsAndOneZeroUnit) {
  const ToWideCase& c = GetParam();
  EXPECT_EQ(ToHex(MultiByteToWide(c.text, c.codePage)), c.wideHex);
}

// The two converters substitute differently. Ill-formed UTF-8 gives U+FFFD (FD FF), while bad GBK
// gives `?` (3F 00). For GBK, a lead byte with a bad trail gives one `?` and the trail is kept as
// its own character: 81 30 gives 3F 00 30 00. A UTF-8 byte order mark is kept as a unit, not
// stripped.
INSTANTIATE_TEST_SUITE_P(
    Cases, MultiByteToWideTest,
    testing::Values(
        ToWideCase{"EmptyIsTerminator", "", kCodePageUtf8, "00 00"},
        ToWideCase{"Utf8Chinese", HexText("E4 B8 AD"), kCodePageUtf8, "2D 4E 00 00"},
        ToWideCase{"Utf8SurrogatePair", HexText("F0 9F 98 80"), kCodePageUtf8, "3D D8 00 DE 00 00"},
        ToWideCase{"Utf8IllFormedIsReplacement", HexText("41 FF"), kCodePageUtf8,
                   "41 00 FD FF 00 00"},
        ToWideCase{"Utf8ByteOrderMarkKept", HexText("EF BB BF 41"), kCodePageUtf8,
                   "FF FE 41 00 00 00"},
        ToWideCase{"GbkChinese", HexText("D6 D0 CE C4"), kCodePageGbk, "2D 4E 87 65 00 00"},
        ToWideCase{"AnsiIsGbk", HexText("D6 D0"), kCodePageAnsi, "2D 4E 00 00"},
        ToWideCase{"GbkLone80IsEuro", HexText("80"), kCodePageGbk, "AC 20 00 00"},
        ToWideCase{"GbkFFIsPrivateUse", HexText("FF"), kCodePageGbk, "F5 F8 00 00"},
        ToWideCase{"GbkTruncatedAtEnd", HexText("41 D6"), kCodePageGbk, "41 00 3F 00 00 00"},
        ToWideCase{"GbkBadTrailKeepsAscii", HexText("81 30"), kCodePageGbk, "3F 00 30 00 00 00"},
        ToWideCase{"StopsAtZeroByte", std::string("A\0B", 3), kCodePageUtf8, "41 00 00 00"},
        ToWideCase{"UnknownCodePage", "A", 1252, ""},
        ToWideCase{"UnknownCodePageEmptyText", "", 12345, ""}),
    [](const testing::TestParamInfo<ToWideCase>& testCase) { return testCase.param.name; });

// One case of WideToMultiByte. `wideHex` is little-endian UTF-16 and need not end with a zero
// unit. `textHex` is the expected output, with no terminator.
struct FromWideCase {
  const char* name;
  const char* wideHex;
  int codePage;
  const char* textHex;
};

class WideToMultiByteTest : public testing::TestWithParam<FromWideCase> {};

// No mark is composed with its base: 65 00 01 03 gives 65 3F. A valid surrogate pair counts as one
// character, so it gives one `?`, not two.
TEST_P(WideToMultiByteTest, ConvertsEachUnitOnItsOwn) {
  const FromWideCase& c = GetParam();
  EXPECT_EQ(ToHex(WideToMultiByte(HexBytes(c.wideHex), c.codePage)), c.textHex);
}

// A lone surrogate gives `?` in GBK but EF BF BD in UTF-8, so the substitute depends on the target
// converter. A trailing odd byte is dropped. Code pages other than UTF-8, 936 and 0 give empty
// output.
INSTANTIATE_TEST_SUITE_P(
    Cases, WideToMultiByteTest,
    testing::Values(FromWideCase{"GbkTerminated", "2D 4E 87 65 00 00", kCodePageGbk, "D6 D0 CE C4"},
                    FromWideCase{"AnsiUnterminated", "2D 4E 87 65", kCodePageAnsi, "D6 D0 CE C4"},
                    FromWideCase{"Utf8", "2D 4E", kCodePageUtf8, "E4 B8 AD"},
                    FromWideCase{"StopsAtZeroUnit", "41 00 00 00 42 00", kCodePageGbk, "41"},
                    FromWideCase{"OddByteIgnored", "41 00 42", kCodePageGbk, "41"},
                    FromWideCase{"LoneLowSurrogateGbk", "00 DC 41 00", kCodePageGbk, "3F 41"},
                    FromWideCase{"LoneHighSurrogateAtEnd", "41 00 3D D8", kCodePageGbk, "41 3F"},
                    FromWideCase{"LoneSurrogateUtf8", "3D D8 41 00", kCodePageUtf8, "EF BF BD 41"},
                    FromWideCase{"PairIsOneQuestionMark", "3D D8 00 DE", kCodePageGbk, "3F"},
                    FromWideCase{"NoComposition", "65 00 01 03", kCodePageGbk, "65 3F"},
                    FromWideCase{"EmptyInput", "", kCodePageGbk, ""},
                    FromWideCase{"UnknownCodePage", "41 00", 437, ""},
                    FromWideCase{"ZeroWidthSpaceGbk", "61 00 0B 20 62 00", kCodePageGbk,
                                 "61 3F 62"},
                    FromWideCase{"ByteOrderMarkAnsi", "FF FE 41 00", kCodePageAnsi, "3F 41"},
                    FromWideCase{"VariationSelectorAnsi", "64 27 0F FE", kCodePageAnsi, "3F 3F"},
                    FromWideCase{"SupplementaryTagGbk", "40 DB 01 DC", kCodePageGbk, "3F"}),
    [](const testing::TestParamInfo<FromWideCase>& testCase) { return testCase.param.name; });

// One case of WideToGbk. The output is GBK bytes without a terminator.
struct WideToGbkCase {
  const char* name;
  const char* wideHex;
  const char* gbkHex;
};

class WideToGbkTest : public testing::TestWithParam<WideToGbkCase> {};

// A base letter and the marks that follow it are composed only while GBK has the composed result.
// Any mark left over becomes its own `?`: e + acute + acute gives A8 A6 3F.
TEST_P(WideToGbkTest, ComposesOnlyMarkRunsThatGbkHas) {
  const WideToGbkCase& c = GetParam();
  EXPECT_EQ(ToHex(WideToGbk(HexBytes(c.wideHex))), c.gbkHex);
}

// Composition is not compatibility normalisation. The ohm sign and the compatibility ideograph
// keep their own mappings, and a mark after either stays a separate `?`. A lone surrogate never
// takes a following mark. A single byte holds no whole unit, so it gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, WideToGbkTest,
    testing::Values(
        WideToGbkCase{"Plain", "41 00 42 00", "41 42"},
        WideToGbkCase{"StopsAtZeroUnit", "41 00 00 00 42 00", "41"},
        WideToGbkCase{"OddByteIgnored", "41 00 42", "41"},
        WideToGbkCase{"OnlyZeroUnit", "00 00", ""}, WideToGbkCase{"Empty", "", ""},
        WideToGbkCase{"SingleByte", "41", ""}, WideToGbkCase{"EWithAcute", "65 00 01 03", "A8 A6"},
        WideToGbkCase{"UWithDiaeresisAndMacron", "75 00 08 03 04 03", "A8 B5"},
        WideToGbkCase{"PrecomposedBaseWithMark", "FC 00 04 03", "A8 B5"},
        WideToGbkCase{"ComposedInsideText", "2D 4E 65 00 01 03 41 00", "D6 D0 A8 A6 41"},
        WideToGbkCase{"LeftoverMarkIsQuestionMark", "65 00 01 03 01 03", "A8 A6 3F"},
        WideToGbkCase{"CompositeGbkLacksStaysSeparate", "61 00 03 03", "61 3F"},
        WideToGbkCase{"MarkWithoutBase", "01 03 41 00", "3F 41"},
        WideToGbkCase{"OhmSignNotRewritten", "26 21", "3F"},
        WideToGbkCase{"CompatibilityIdeographNotRewritten", "0C FA", "FE 40"},
        WideToGbkCase{"CompatibilityIdeographWithMark", "0C FA 01 03", "FE 40 3F"},
        WideToGbkCase{"OhmSignWithMark", "26 21 01 03", "3F 3F"},
        WideToGbkCase{"LoneSurrogate", "00 D8 41 00", "3F 41"},
        WideToGbkCase{"LoneSurrogateBeforeMark", "00 D8 01 03", "3F 3F"},
        WideToGbkCase{"Emoji", "3D D8 00 DE", "3F"},
        WideToGbkCase{"ZeroWidthSpace", "61 00 0B 20 62 00", "61 3F 62"},
        WideToGbkCase{"ByteOrderMark", "FF FE 2D 4E", "3F D6 D0"},
        WideToGbkCase{"VariationSelector", "64 27 0F FE", "3F 3F"},
        WideToGbkCase{"ZeroWidthJoinerBetweenEmoji", "3D D8 68 DC 0D 20 3D D8 69 DC", "3F 3F 3F"}),
    [](const testing::TestParamInfo<WideToGbkCase>& testCase) { return testCase.param.name; });

// Unlike TextToWideBytes, GbkToWide appends the zero unit even when the input is empty.
TEST(GbkToWideTest, TerminatesEvenTheEmptyText) {
  EXPECT_EQ(ToHex(GbkToWide("")), "00 00");
  EXPECT_EQ(ToHex(GbkToWide(HexText("D6 D0"))), "2D 4E 00 00");
}

// The flag defaults to keeping the terminator. With true, only the final zero unit is removed.
// Empty text gives no bytes either way, not a lone terminator.
TEST(TextToWideBytesTest, DropsOnlyTheTerminatorAndGivesNothingForEmpty) {
  EXPECT_EQ(ToHex(TextToWideBytes(HexText("D6 D0"))), "2D 4E 00 00");
  EXPECT_EQ(ToHex(TextToWideBytes(HexText("D6 D0"), false)), "2D 4E 00 00");
  EXPECT_EQ(ToHex(TextToWideBytes(HexText("D6 D0"), true)), "2D 4E");
  EXPECT_TRUE(TextToWideBytes("").empty());
  EXPECT_TRUE(TextToWideBytes("", true).empty());
}

// These bytes all appear as expectations in the cases above, so each one has a mapping. Going
// through UTF-16 and back must not change them, whether each unit is converted alone or with
// composition.
TEST(CodePageRoundTripTest, GbkThroughWideComesBackUnchanged) {
  const Text gbk = HexText("D6 D0 CE C4 80 41 A8 A6 FE 40 AA A1");
  const Bytes wide = MultiByteToWide(gbk, kCodePageGbk);
  EXPECT_EQ(ToHex(WideToMultiByte(wide, kCodePageGbk)), ToHex(gbk));
  EXPECT_EQ(ToHex(WideToGbk(wide)), ToHex(gbk));
}

// UTF-8 -> GBK -> UTF-16 -> UTF-8 gives the page back when GBK holds every character of it.
TEST(CodePageRoundTripTest, Utf8PageThroughGbkComesBackUnchanged) {
  // The page mixes ASCII markup with CJK, full-width digits, the euro sign, Greek, Cyrillic,
  // accented Latin and CJK brackets. It contains no literal `?`.
  const std::string page =
      "<html><head><meta charset=\"utf-8\"><title>二手车 — 北京</title></head>"
      "<body><p class=\"联系人\">王先生 电话：１３８００１３８０００ 价格€5万</p>"
      "<p>Ελληνικα Русский ü é à ǖ 『』【】《》 …</p></body></html>";
  // A non-empty result shows the conversion was not refused.
  const Text gbk = Utf8ToAnsi(page);
  ASSERT_FALSE(gbk.empty());
  // Every unmappable character would become `?`, and the page has none of its own. Finding no `?`
  // therefore means GBK held every character.
  EXPECT_EQ(gbk.find('?'), std::string::npos) << ToHex(gbk);
  // GbkToWide ends with a zero unit, and WideToMultiByte stops there, so the terminator does not
  // reach the UTF-8 result.
  EXPECT_EQ(WideToMultiByte(GbkToWide(gbk), kCodePageUtf8), page);
}

// Every Unicode scalar value from U+0001 on, as UTF-16 units without a terminator.
std::u16string EveryScalarValue() {
  // The string holds units only, with no terminator. A zero unit would end every routine's input
  // early.
  std::u16string units;
  // The loop starts at 1 because U+0000 would stop each conversion at once.
  for (char32_t c = 1; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (c < 0x10000) {
      units += static_cast<char16_t>(c);
    } else {
      // This is the high surrogate of the pair. 0xD7C0 is 0xD800 - 0x40, which removes the 0x10000
      // offset. For U+1F600: 0x1F600 >> 10 = 0x7D, and 0xD7C0 + 0x7D = 0xD83D.
      units += static_cast<char16_t>(0xD7C0 + (c >> 10));
      // This is the low surrogate, from the low ten bits. For U+1F600: 0x1F600 & 0x3FF = 0x200,
      // giving 0xDE00.
      units += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
  }
  return units;
}

// GBK decodes every character, `?` included, to one unit of the Basic Multilingual Plane.
std::size_t GbkCharacterCount(const Text& gbk) { return GbkToWide(gbk).size() / 2 - 1; }

// Nothing is dropped on the way to GBK: each character gives its mapping or one `?`.
TEST(UnmappableCharacterTest, EveryScalarValueGivesExactlyOneGbkCharacter) {
  // U+0001 to U+10FFFF is 0x10FFFF values. Subtracting the 0x800 surrogates from D800 to DFFF
  // leaves the count.
  constexpr std::size_t kScalarValues = 0x10FFFF - 0x800;  // all but U+0000 and the surrogates
  const Bytes wide = test::WideOf(EveryScalarValue());
  // The UTF-8 form feeds Utf8ToAnsi, so all three routes start from the same characters.
  const std::string utf8 = WideToMultiByte(wide, kCodePageUtf8);
  // An empty result would mean the UTF-8 converter was refused.
  ASSERT_FALSE(utf8.empty());
  // There are three routes to GBK. Each must give exactly one GBK character per scalar value: a
  // mapping or a single `?`, with nothing dropped and no extra `?`.
  for (const auto& [name, gbk] :
       {std::pair{"Utf8ToAnsi", Utf8ToAnsi(utf8)},
        std::pair{"WideToMultiByte 936", WideToMultiByte(wide, kCodePageGbk)},
        std::pair{"WideToMultiByte 0", WideToMultiByte(wide, kCodePageAnsi)}}) {
    // GbkCharacterCount works because GbkToWide gives one unit per GBK character plus the
    // terminator.
    EXPECT_EQ(GbkCharacterCount(gbk), kScalarValues) << name;
  }
}

// WideToGbk composes marks with their base, so each default-ignorable character is checked
// between two letters of its own.
TEST(UnmappableCharacterTest, EveryDefaultIgnorableCharacterStaysVisible) {
  // This counts the characters tested, so the final check can show the loop did run over the
  // property's members.
  int checked = 0;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (!u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) continue;
    ++checked;
    // A letter on each side keeps a composing routine from attaching the character to anything but
    // an `a` it cannot compose with. The expected count is then three whatever happens.
    std::u16string units = u"a";
    char16_t pair[2];
    int32_t length = 0;
    // The macro writes one unit, or two for a supplementary character, and sets `length` to match.
    // `pair` has room for both.
    U16_APPEND_UNSAFE(pair, length, c);
    units.append(pair, static_cast<std::size_t>(length));
    units += u'b';
    const Bytes wide = test::WideOf(units);
    // These are all four routes to GBK, WideToGbk included.
    for (const Text& gbk :
         {Utf8ToAnsi(WideToMultiByte(wide, kCodePageUtf8)), WideToMultiByte(wide, kCodePageGbk),
          WideToMultiByte(wide, kCodePageAnsi), WideToGbk(wide)}) {
      // The check must give three characters: a, one `?` or mapping, and b. ASSERT ends the test
      // at the first failure instead of reporting thousands of them.
      ASSERT_EQ(GbkCharacterCount(gbk), 3u) << std::hex << c << ": " << ToHex(gbk);
    }
  }
  // This is a lower bound, not an exact count. It fails if the property lookup found almost
  // nothing.
  EXPECT_GT(checked, 4000);
}

}  // namespace
}  // namespace vorlane
