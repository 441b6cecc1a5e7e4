// SPDX-License-Identifier: MIT
// A consumed GBK text converted piece by piece gives the units of one conversion of it, wherever
// the cuts fall: the pieces are made tiny here so that thousands of cuts meet every kind of byte.
#include "encoding/internal/gbk_pieces.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>

#include "encoding/code_page.h"

namespace vorlane {
namespace {

// Random GBK-ish bytes: lead bytes, every kind of trail, bytes below 0x40 (where a cut may fall),
// 0x80 and 0xFF, and zero bytes, which are read like any other here.
std::string RandomGbkBytes(std::mt19937& random, std::size_t size) {
  static constexpr unsigned char kBytes[] = {0x00, 0x0A, 0x20, 0x30, 0x39, 0x3C, 0x3F,
                                             0x40, 0x41, 0x7E, 0x7F, 0x80, 0x81, 0xA1,
                                             0xB0, 0xD6, 0xD0, 0xE4, 0xFE, 0xFF};
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(kBytes[random() % sizeof kBytes]);
  return bytes;
}

TEST(GbkPieces, EveryCutGivesTheUnitsOfOneConversion) {
  IcuConverter* gbk = ThreadConverterFor(kCodePageGbk);
  ASSERT_NE(gbk, nullptr);
  const GbkPieceSizes sizes[] = {{0, 1000}, {0, 7}, {16, 3}, {4096, 6}};
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    const std::string text = RandomGbkBytes(random, 1 + random() % 3000);
    std::u16string whole;
    ASSERT_TRUE(gbk->Decode(text, whole));
    for (const GbkPieceSizes& size : sizes) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", pieces " << size.pieces
                                      << ", whole up to " << size.wholeConversionBytes);
      std::u16string pieces = u"kept";
      Text consumed = text;
      ASSERT_TRUE(DecodeGbkInPieces(*gbk, std::move(consumed), pieces, size));
      ASSERT_TRUE(pieces == u"kept" + whole);
      EXPECT_TRUE(consumed.empty());
    }
  }
}

TEST(GbkPieces, CutsFallOnlyWhereNoCharacterCanSpanThem) {
  const struct {
    const char* bytes;
    std::size_t from;
    std::size_t boundary;
  } cases[] = {
      {"ab<cd", 0, 3},                   // after '<', which follows 'b'
      {"\xD6<cd<", 0, 5},                // '<' after a lead byte may be its bad trail
      {"\x81\x30\x81\x30x<", 0, 6},      // four-byte GB18030 shapes are never cut
      {"abcdef", 0, std::string::npos},  // no byte below 0x40
      {"<<<<", 3, 3},                    // at `from` when it is a boundary
      {"", 0, std::string::npos},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(GbkCharacterBoundaryFrom(testCase.bytes, testCase.from), testCase.boundary)
        << testCase.bytes;
  }
}

}  // namespace
}  // namespace vorlane
