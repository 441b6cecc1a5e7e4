// SPDX-License-Identifier: MIT
// The UTF-16 routines say what wide text cannot: no terminator in or out, and a refused
// conversion apart from an empty one. Their conversions are those of the wide-text routines.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "encoding/code_page.h"
#include "testsupport/test_bytes.h"

namespace vorlane {
namespace {

using test::HexText;
using test::ToHex;

// An unknown code page gives nullopt even for empty input, while an accepted empty input gives an
// empty string. A zero byte ends the input as in the wide routines.
TEST(Utf16ConversionTest, MultiByteToUtf16GivesNoTerminatorAndNulloptOnlyWhenRefused) {
  EXPECT_EQ(MultiByteToUtf16(HexText("D6 D0 CE C4"), kCodePageGbk), u"\u4E2D\u6587");
  EXPECT_EQ(MultiByteToUtf16(HexText("E4 B8 AD 41 FF"), kCodePageUtf8), u"\u4E2DA\uFFFD");
  EXPECT_EQ(MultiByteToUtf16(std::string_view("A\0B", 3), kCodePageAnsi), u"A");
  EXPECT_EQ(MultiByteToUtf16("", kCodePageGbk), u"");
  EXPECT_EQ(MultiByteToUtf16("A", 1252), std::nullopt);
  EXPECT_EQ(MultiByteToUtf16("", 12345), std::nullopt);
}

TEST(Utf16ConversionTest, GbkToUtf16ReadsUpToTheFirstZeroByte) {
  // A lead byte at the end with no trail becomes one `?`, as in the wide-text GBK cases.
  EXPECT_EQ(GbkToUtf16(HexText("80 41 D6")), u"\u20ACA?");
  EXPECT_EQ(GbkToUtf16(std::string_view("\xD6\xD0\0\xCE\xC4", 5)), u"\u4E2D");
  EXPECT_EQ(GbkToUtf16(""), u"");
}

struct FromUtf16Case {
  const char* name;
  std::u16string units;
  // The expected result of the composing routine.
  const char* composedHex;  // Utf16ToGbk
  // The expected result when each unit is converted alone.
  const char* eachUnitHex;  // Utf16ToMultiByte with code page 936
};

class FromUtf16Test : public testing::TestWithParam<FromUtf16Case> {};

// A mark after the zero unit never reaches the composer, so `e` stays plain in MarkAfterZeroUnit.
TEST_P(FromUtf16Test, OnlyUtf16ToGbkComposesAndBothStopAtTheFirstZeroUnit) {
  const FromUtf16Case& c = GetParam();
  EXPECT_EQ(ToHex(Utf16ToGbk(c.units)), c.composedHex);
  EXPECT_EQ(ToHex(Utf16ToMultiByte(c.units, kCodePageGbk)), c.eachUnitHex);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FromUtf16Test,
    testing::Values(FromUtf16Case{"Chinese", u"\u4E2D\u6587", "D6 D0 CE C4", "D6 D0 CE C4"},
                    FromUtf16Case{"EWithAcute", u"e\u0301", "A8 A6", "65 3F"},
                    FromUtf16Case{"StopsAtZeroUnit", std::u16string(u"A\0B", 3), "41", "41"},
                    FromUtf16Case{"MarkAfterZeroUnit", std::u16string(u"e\0\u0301", 3), "65", "65"},
                    FromUtf16Case{"LoneSurrogate", std::u16string{0xD800, u'A'}, "3F 41", "3F 41"},
                    FromUtf16Case{"ZeroWidthSpace", u"a\u200Bb", "61 3F 62", "61 3F 62"},
                    FromUtf16Case{"Empty", u"", "", ""},
                    FromUtf16Case{"AsciiAlone", u"?a=1\x7F\x01", "3F 61 3D 31 7F 01",
                                  "3F 61 3D 31 7F 01"},
                    FromUtf16Case{"AsciiThenEuro", u"a1\u20AC", "61 31 80", "61 31 80"},
                    FromUtf16Case{"AsciiThenMark", u"ae\u0301", "61 A8 A6", "61 65 3F"}),
    [](const testing::TestParamInfo<FromUtf16Case>& testCase) { return testCase.param.name; });

// Every routine that reads UTF-16 stops at the first zero unit wherever it stands, a second one
// later on or not: near the start, the end and the middle of short and long texts.
TEST(Utf16ConversionTest, EveryRoutineStopsAtTheFirstZeroUnitWhereverItStands) {
  // The sizes fall on both sides of 64 and beyond ForEachUnitPiece's 4096-unit pieces. The zero
  // can then land inside a later piece.
  for (const std::size_t size : {1u, 63u, 64u, 65u, 130u, 4099u, 1u << 20}) {
    for (const std::size_t zero : {std::size_t{0}, size / 3, size / 2, size - 1}) {
      for (const bool secondZero : {false, true}) {
        std::u16string units(size, u'a');
        units[zero] = u'\0';
        // The second zero sits 70 units later, when it fits. Reading must not resume after the
        // first zero.
        if (secondZero && zero + 70 < size) units[zero + 70] = u'\0';
        const Text expected(zero, 'a');
        const Bytes wide = test::WideOf(units);
        for (const Text& text : {Utf16ToMultiByte(units, kCodePageGbk), Utf16ToGbk(units),
                                 WideToMultiByte(wide, kCodePageGbk), WideToGbk(wide)}) {
          ASSERT_EQ(text.size(), expected.size()) << size << " " << zero << " " << secondZero;
          // The strings are compared without gtest printing them, since they can be a megabyte
          // long. The size check above already reports which case failed.
          ASSERT_TRUE(text == expected);
        }
        // UnitsOfWide keeps the units before the first zero, so its length is the zero's index.
        ASSERT_EQ(UnitsOfWide(wide).size(), zero);
      }
    }
  }
}

TEST(Utf16ConversionTest, Utf16ToMultiByteOfAnUnknownCodePageIsEmpty) {
  // Unlike MultiByteToUtf16, a refused code page here gives an empty string, not a distinct value.
  EXPECT_EQ(Utf16ToMultiByte(u"A", 437), "");
  EXPECT_EQ(Utf16ToMultiByte(u"\u4E2D", kCodePageUtf8), HexText("E4 B8 AD"));
}

TEST(Utf16ConversionTest, AsciiIsItsOwnBytesInEveryCodePageThatHasIt) {
  EXPECT_EQ(Utf16ToMultiByte(u"tel:1", kCodePageUtf8), "tel:1");
  // ASCII bytes stay as they are even when a multi-byte character follows in the same text.
  EXPECT_EQ(Utf16ToMultiByte(u"tel:1\u00E9", kCodePageUtf8), HexText("74 65 6C 3A 31 C3 A9"));
  EXPECT_EQ(Utf16ToMultiByte(u"tel:1", kCodePageAnsi), "tel:1");
}

}  // namespace
}  // namespace vorlane
