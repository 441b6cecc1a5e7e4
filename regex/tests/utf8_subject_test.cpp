// SPDX-License-Identifier: MIT
// The UTF-8 form RE2 searches: ASCII goes through in blocks, so every kind of character is put at
// every place around the blocks' edges, and a surrogate pair across an edge above all.
#include "regex/internal/utf8_subject.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlane {
namespace {

// A character's two forms, written out by hand.
struct Character {
  const char* name;
  std::u16string utf16;
  std::string utf8;
};

const Character kCharacters[] = {
    {"ascii", u"~", "~"},
    {"two bytes", u"\u00E9", "\xC3\xA9"},
    {"three bytes", u"\u738B", "\xE7\x8E\x8B"},
    {"pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
    {"last of the two-byte range", u"\u07FF", "\xDF\xBF"},
    {"last unit", u"\uFFFF", "\xEF\xBF\xBF"},
};

TEST(Utf8OfUtf16, PutsEveryCharacterAtEveryPlaceAroundTheBlocks) {
  constexpr std::size_t kFiller = 100;  // past three blocks
  for (const Character& c : kCharacters) {
    for (std::size_t at = 0; at <= kFiller; ++at) {
      std::u16string units(kFiller, u'a');
      std::string expected(kFiller, 'a');
      units.insert(at, c.utf16);
      expected.insert(at, c.utf8);
      EXPECT_EQ(Utf8OfUtf16(units), expected) << c.name << " at " << at;
      EXPECT_EQ(Utf8Size(units), expected.size()) << c.name << " at " << at;
    }
  }
}

// Long enough that the size is counted over several blocks, each near the most its lanes hold.
TEST(Utf8OfUtf16, TextsWithoutAsciiAndEmpty) {
  EXPECT_EQ(Utf8OfUtf16(u""), "");
  std::u16string units;
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    units += u"\u738B\U0001F600";
    expected += "\xE7\x8E\x8B\xF0\x9F\x98\x80";
  }
  EXPECT_EQ(Utf8OfUtf16(units), expected);
}

}  // namespace
}  // namespace vorlane
