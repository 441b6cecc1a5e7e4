// SPDX-License-Identifier: MIT
// Hostile input: random bytes and units, lone surrogates, truncated sequences, long texts. Every
// routine must give a well-formed result and agree with the two-step reference conversions.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <utility>

#include "encoding/code_page.h"
#include "testsupport/test_bytes.h"

namespace vorlane {
namespace {

using test::ToHex;
using test::WideOf;

constexpr std::size_t kMebibyte = 1 << 20;

// Random bytes, mostly from the ranges where multibyte sequences start and go on.
std::string RandomBytes(std::mt19937& random, std::size_t size) {
  static constexpr unsigned char kInteresting[] = {0x00, 0x3F, 0x41, 0x7F, 0x80, 0x81, 0xA1,
                                                   0xBF, 0xC0, 0xC2, 0xD6, 0xE4, 0xED, 0xEF,
                                                   0xF0, 0xF4, 0xF5, 0xFE, 0xFF};
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    const unsigned pick = random() % 4;
    byte = static_cast<char>(pick == 0 ? kInteresting[random() % sizeof kInteresting]
                                       : 0x40 + random() % 0xC0);
  }
  return bytes;
}

// Random UTF-16 units: surrogates of either half, combining marks, ASCII, ideographs, zero.
std::u16string RandomUnits(std::mt19937& random, std::size_t size) {
  std::u16string units(size, u'\0');
  for (char16_t& unit : units) {
    switch (random() % 8) {
      case 0:
        unit = static_cast<char16_t>(0xD800 + random() % 0x800);
        break;
      case 1:
        unit = static_cast<char16_t>(0x0300 + random() % 0x70);
        break;
      case 2:
        unit = static_cast<char16_t>(0x20 + random() % 0x60);
        break;
      case 3:
        unit = static_cast<char16_t>(random() % 0x10000);
        break;
      case 4:
        unit = random() % 50 == 0 ? u'\0' : u'e';
        break;
      default:
        unit = static_cast<char16_t>(0x4E00 + random() % 0x5000);
        break;
    }
  }
  return units;
}

bool HasZeroByte(const std::string& text) { return text.find('\0') != std::string::npos; }

// The units a UTF-8 round trip must give back: up to the first zero unit, lone surrogates
// replaced by U+FFFD.
std::u16string WithLoneSurrogatesReplaced(const std::u16string& units) {
  std::u16string out;
  for (std::size_t i = 0; i < units.size() && units[i] != 0; ++i) {
    const char16_t unit = units[i];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      out += unit;
      out += units[++i];
    } else {
      out += (high || low) ? u'\xFFFD' : unit;
    }
  }
  return out;
}

TEST(HostileInputTest, Utf8ToAnsiMatchesTheTwoStepsOnRandomBytes) {
  std::mt19937 random(20240601);
  for (int round = 0; round < 3000; ++round) {
    const std::string bytes = RandomBytes(random, random() % 48);
    const Text gbk = Utf8ToAnsi(bytes);
    ASSERT_EQ(ToHex(gbk), ToHex(WideToMultiByte(MultiByteToWide(bytes), kCodePageGbk)))
        << ToHex(bytes);
    ASSERT_FALSE(HasZeroByte(gbk));
    ASSERT_LE(gbk.size(), bytes.size());
  }
}

// After one pass every sequence is valid GBK, so a second pass changes nothing.
TEST(HostileInputTest, GbkDecodingOfRandomBytesSettlesAfterOnePass) {
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    const std::string bytes = RandomBytes(random, random() % 48);
    const Bytes wide = GbkToWide(bytes);
    ASSERT_GE(wide.size(), 2u);
    ASSERT_EQ(wide.size() % 2, 0u);
    ASSERT_EQ(ToHex(Bytes(wide.end() - 2, wide.end())), "00 00");
    const Text once = WideToGbk(wide);
    ASSERT_EQ(ToHex(WideToGbk(GbkToWide(once))), ToHex(once)) << ToHex(bytes);
    ASSERT_FALSE(HasZeroByte(once));
  }
}

TEST(HostileInputTest, RandomWideTextOfAnyLengthConvertsSafely) {
  std::mt19937 random(11);
  for (int round = 0; round < 3000; ++round) {
    const std::u16string units = RandomUnits(random, random() % 40);
    Bytes wide = WideOf(units);
    if (random() % 2 == 0) wide.push_back(static_cast<std::uint8_t>(random()));  // odd count

    const Text gbk = WideToGbk(wide);
    ASSERT_FALSE(HasZeroByte(gbk));
    ASSERT_LE(gbk.size(), wide.size());
    ASSERT_FALSE(HasZeroByte(WideToMultiByte(wide, kCodePageGbk)));

    const Bytes back = MultiByteToWide(WideToMultiByte(wide, kCodePageUtf8), kCodePageUtf8);
    ASSERT_EQ(ToHex(back), ToHex(WideOf(WithLoneSurrogatesReplaced(units) + u'\0')));
  }
}

// A mixed page of ideographs and markup, all of it in GBK.
std::string MixedPage(std::size_t size) {
  static const std::string kPieces[] = {"<div class=\"item\">",
                                        "二手车",
                                        "联系人：",
                                        "王先生",
                                        "电话 13800138000",
                                        "</div>\n",
                                        "北京市朝阳区",
                                        "<a href=\"/bj/ershouche/123.html\">",
                                        "价格€"};
  std::string page;
  for (std::size_t i = 0; page.size() < size; ++i) page += kPieces[(i * 7) % std::size(kPieces)];
  return page;
}

TEST(HostileInputTest, MebibytePageConvertsWholeAndComesBack) {
  const std::string page = MixedPage(kMebibyte);
  const Text gbk = Utf8ToAnsi(page);
  ASSERT_GT(gbk.size(), page.size() / 2);
  EXPECT_EQ(gbk.find('?'), std::string::npos);
  const Bytes wide = GbkToWide(gbk);
  EXPECT_TRUE(WideToMultiByte(wide, kCodePageUtf8) == page);
  EXPECT_TRUE(WideToGbk(wide) == gbk);
}

TEST(HostileInputTest, MebibyteOfRandomBytesMatchesTheTwoSteps) {
  std::mt19937 random(3);
  const std::string bytes = RandomBytes(random, kMebibyte);
  const Text oneStep = Utf8ToAnsi(bytes);
  const Text twoSteps = WideToMultiByte(MultiByteToWide(bytes), kCodePageGbk);
  ASSERT_EQ(oneStep.size(), twoSteps.size());
  EXPECT_TRUE(oneStep == twoSteps);
  // Text is read up to its first zero byte, and the random bytes hold some.
  EXPECT_LT(oneStep.size(), bytes.find('\0') + 1);
}

// Random bytes without a zero byte, which would end the text there.
std::string RandomBytesWithoutZero(std::mt19937& random, std::size_t size) {
  std::string bytes = RandomBytes(random, size);
  for (char& byte : bytes) {
    if (byte == '\0') byte = '\x01';
  }
  return bytes;
}

// The consuming conversion works piece by piece on texts of megabytes; wherever it cuts, it must
// give the units of the one-go conversion, lead and trail bytes of any kind at the cuts included.
TEST(HostileInputTest, MoveGbkToUtf16GivesTheUnitsOfTheOneGoConversion) {
  std::mt19937 random(7);
  const std::size_t size = 9 * kMebibyte;  // cut in several pieces
  std::string zeroInside = RandomBytesWithoutZero(random, size);
  zeroInside[6 * kMebibyte + 1] = '\0';
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"random bytes", RandomBytesWithoutZero(random, size)},
      {"a Chinese page", Utf8ToAnsi(MixedPage(size * 3 / 2))},
      {"no byte to cut after", std::string(size, 'a')},
      {"a zero byte past the first pieces", zeroInside},
      {"a small text", Utf8ToAnsi(MixedPage(1000))},
      {"an empty text", ""},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const std::optional<std::u16string> oneGo = MultiByteToUtf16(testCase.text, kCodePageGbk);
    Text consumed = testCase.text;
    const std::optional<std::u16string> pieces = MoveGbkToUtf16(std::move(consumed));
    ASSERT_TRUE(oneGo && pieces);
    ASSERT_EQ(oneGo->size(), pieces->size());
    EXPECT_TRUE(*oneGo == *pieces);
    EXPECT_TRUE(consumed.empty());
  }
}

// Canonical ordering is quadratic in the marks on one base; a page of them must not stall.
TEST(HostileInputTest, LongRunOfMarksIsConvertedMarkByMark) {
  std::u16string units = u"e";
  for (std::size_t i = 0; i < kMebibyte / 4; ++i) units += (i % 2 == 0) ? u'\x0323' : u'\x0301';
  const Text gbk = WideToGbk(WideOf(units));
  ASSERT_EQ(gbk.size(), units.size());
  Text expected(units.size(), '?');
  expected.front() = 'e';
  EXPECT_EQ(gbk, expected);
}

}  // namespace
}  // namespace vorlane
