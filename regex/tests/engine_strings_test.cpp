// SPDX-License-Identifier: MIT
// The engine's strings are made on the UTF-16 conversions; the routines over wide text are the
// reference they must agree with.
#include "regex/internal/engine_strings.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "encoding/code_page.h"

namespace vorlane {
namespace {

// Random GBK-ish bytes: ASCII, lead and trail bytes, the euro byte, invalid pairs; on odd rounds
// a zero byte somewhere, where the text ends. Long enough to span several of the converter's
// output pieces.
Text RandomBytes(std::mt19937& random, std::size_t size, int round) {
  Text bytes(size, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(random() % 2 == 0 ? 0x20 + random() % 0x60 : 0x80 + random() % 0x80);
  }
  if (round % 2 == 1 && size > 0) bytes[random() % size] = '\0';
  return bytes;
}

// Every unit of wide text, a zero unit too: the reference reads the wide form as it is.
std::u16string AllUnitsOf(const Bytes& wide) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < wide.size(); i += 2) {
    units.push_back(static_cast<char16_t>(wide[i] | (wide[i + 1] << 8)));
  }
  return units;
}

// Wide text of every unit, a zero unit too.
Bytes WideOfAllUnits(std::u16string_view units) {
  Bytes wide;
  for (const char16_t unit : units) {
    wide.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    wide.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return wide;
}

// Random units, some of them surrogates; on odd rounds a zero unit somewhere.
std::u16string RandomUnits(std::mt19937& random, std::size_t size, int round) {
  std::u16string units(size, u'\0');
  for (char16_t& unit : units) {
    unit = static_cast<char16_t>(random() % 50 == 0 ? 0xD800 + random() % 0x800
                                                    : 1 + random() % 0xFFFF);
  }
  if (round % 2 == 1 && size > 0) units[random() % size] = u'\0';
  return units;
}

TEST(EngineStrings, SearchedTextHasTheUnitsOfTheWideFormTerminatorIncluded) {
  std::mt19937 random(5);
  for (const std::size_t size : {0u, 1u, 2u, 3u, 100u, 20'000u, 70'000u}) {
    for (int round = 0; round < 4; ++round) {
      const Text text = RandomBytes(random, size, round);
      const std::u16string expected = AllUnitsOf(GbkToWide(text));
      const std::u16string searched = SearchedEngineString(text);
      ASSERT_EQ(searched.size(), expected.size()) << size;
      EXPECT_TRUE(searched == expected) << size;
      ASSERT_FALSE(searched.empty());
      EXPECT_EQ(searched.back(), u'\0');
      EXPECT_TRUE(EngineStringOfText(text) == expected.substr(0, expected.size() - 1)) << size;
    }
  }
}

TEST(EngineStrings, TextOfEngineStringIsTheWideToMultiByteOfItsUnits) {
  std::mt19937 random(9);
  for (const std::size_t size : {0u, 1u, 2u, 100u, 20'000u}) {
    for (int round = 0; round < 4; ++round) {
      const std::u16string units = RandomUnits(random, size, round);
      const Text expected = WideToMultiByte(WideOfAllUnits(units), kCodePageGbk);
      const Text text = TextOfEngineString(units);
      ASSERT_EQ(text.size(), expected.size()) << size;
      EXPECT_TRUE(text == expected) << size;
    }
  }
}

}  // namespace
}  // namespace vorlane
