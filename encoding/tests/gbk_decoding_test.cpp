// SPDX-License-Identifier: MIT
// GBK decoded with its ASCII runs widened apart from the converter gives the units of one call of
// the converter on the whole text, whatever the bytes around the runs: bad trails, lead bytes
// before a run, four-byte shapes, a lead byte at the end.
#include "encoding/internal/gbk_decoding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "encoding/code_page.h"

namespace vorlane {
namespace {

// Runs of ASCII of any length, bytes below 0x40 among them (where the converter's parts may end),
// between a few bytes of every kind: lead and trail bytes, 0x80, 0xFF, digits after a lead byte
// (a four-byte shape), zero bytes.
std::string RandomGbkWithAsciiRuns(std::mt19937& random, std::size_t parts) {
  static constexpr unsigned char kOthers[] = {0x00, 0x30, 0x39, 0x3C, 0x40, 0x41, 0x7E, 0x7F, 0x80,
                                              0x81, 0xA1, 0xB0, 0xD0, 0xD6, 0xE4, 0xFE, 0xFF};
  static constexpr char kAscii[] = "<a href=\"/x\">0123 ?\n";
  std::string bytes;
  for (std::size_t part = 0; part < parts; ++part) {
    const std::size_t run = random() % 70;
    for (std::size_t i = 0; i < run; ++i) bytes += kAscii[random() % (sizeof kAscii - 1)];
    for (std::size_t i = random() % 5; i > 0; --i) {
      bytes += static_cast<char>(kOthers[random() % sizeof kOthers]);
    }
  }
  return bytes;
}

std::u16string Whole(IcuConverter& gbk, const std::string& bytes) {
  std::u16string units;
  EXPECT_TRUE(gbk.Decode(bytes, units));
  return units;
}

TEST(GbkDecoding, GivesTheUnitsOfOneConversion) {
  IcuConverter* gbk = ThreadConverterFor(kCodePageGbk);
  ASSERT_NE(gbk, nullptr);
  const std::string ascii40(40, 'a');
  const std::string fixed[] = {
      "",
      ascii40,
      "\xD6" + ascii40,                   // a lead byte before a run: its trail is the run's first
      "\xD6\xD0" + ascii40 + "\xCE",      // a lead byte at the end
      "\x81\x30\x81\x30" + ascii40,       // a four-byte shape, then a run
      "\x81\x30" + std::string(40, '1'),  // the start of a four-byte shape, then digits
      "<<" + std::string("\xFF\x80\x7F") + ascii40,
      std::string("a\0\xD6\0b", 5) + ascii40,
  };
  for (const std::string& bytes : fixed) {
    for (const std::size_t run : {std::size_t{1}, std::size_t{2}, kGbkAsciiRun}) {
      std::u16string units = u"kept";
      ASSERT_TRUE(DecodeGbk(*gbk, bytes, units, run));
      EXPECT_TRUE(units == u"kept" + Whole(*gbk, bytes)) << testing::PrintToString(bytes);
    }
  }
  std::mt19937 random(23);
  for (int round = 0; round < 500; ++round) {
    const std::string bytes = RandomGbkWithAsciiRuns(random, 1 + random() % 60);
    const std::u16string whole = Whole(*gbk, bytes);
    for (const std::size_t run : {std::size_t{1}, std::size_t{3}, std::size_t{8}, kGbkAsciiRun}) {
      std::u16string units;
      ASSERT_TRUE(DecodeGbk(*gbk, bytes, units, run));
      ASSERT_TRUE(units == whole) << "round " << round << ", run " << run;
    }
  }
}

}  // namespace
}  // namespace vorlane
