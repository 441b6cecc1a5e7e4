// SPDX-License-Identifier: MIT
// glibc's GBK is an independent reference: where it has a mapping at all, code page 936 as the
// program converts it must agree with it; the sequences it lacks are checked by round trips
// instead.
#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

#include "encoding/code_page.h"

namespace vorlane {
namespace {

// Owns an iconv descriptor for the reference conversions.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(descriptor_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  bool ok() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

  // The whole input converted, or nullopt when iconv stops at anything it lacks.
  std::optional<std::string> Convert(std::string_view in) {
    iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
    std::string out(in.size() * 4 + 16, '\0');
    char* source = const_cast<char*>(in.data());
    std::size_t sourceLeft = in.size();
    char* target = out.data();
    std::size_t targetLeft = out.size();
    if (iconv(descriptor_, &source, &sourceLeft, &target, &targetLeft) == static_cast<size_t>(-1)) {
      return std::nullopt;
    }
    out.resize(out.size() - targetLeft);
    return out;
  }

 private:
  iconv_t descriptor_;
};

// UTF-8 of a code point of the Basic Multilingual Plane.
std::string Utf8Of(char32_t codePoint) {
  std::string utf8;
  if (codePoint < 0x80) {
    utf8 += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    utf8 += static_cast<char>(0xC0 | (codePoint >> 6));
    utf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    utf8 += static_cast<char>(0xE0 | (codePoint >> 12));
    utf8 += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  return utf8;
}

std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string WithoutTerminator(const Bytes& wide) {
  return wide.size() >= 2 ? AsString(Bytes(wide.begin(), wide.end() - 2)) : std::string();
}

std::string EveryDoubleByteSequence() {
  std::string gbk;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      gbk += static_cast<char>(lead);
      gbk += static_cast<char>(trail);
    }
  }
  return gbk;
}

TEST(GbkReferenceTest, DecodesEverySequenceGlibcKnowsAsGlibcDoes) {
  Iconv reference("UTF-16LE", "GBK");
  ASSERT_TRUE(reference.ok());
  const std::string all = EveryDoubleByteSequence();
  std::string known;
  for (std::size_t i = 0; i < all.size(); i += 2) {
    if (reference.Convert(all.substr(i, 2))) known += all.substr(i, 2);
  }
  ASSERT_GT(known.size(), 2u * 20000);  // glibc lacks about two thousand of the 23,940

  const std::optional<std::string> expected = reference.Convert(known);
  ASSERT_TRUE(expected);
  const std::string wide = WithoutTerminator(GbkToWide(known));
  ASSERT_EQ(wide.size(), expected->size());
  EXPECT_TRUE(wide == *expected);
}

TEST(GbkReferenceTest, EncodesEveryCharacterGlibcKnowsAsGlibcDoes) {
  Iconv toGbk("GBK", "UTF-8");
  ASSERT_TRUE(toGbk.ok());
  std::string utf8;
  for (char32_t codePoint = 1; codePoint <= 0xFFFF; ++codePoint) {
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) continue;
    const std::string one = Utf8Of(codePoint);
    if (toGbk.Convert(one)) utf8 += one;
  }
  const std::optional<std::string> expected = toGbk.Convert(utf8);
  ASSERT_TRUE(expected);
  ASSERT_GT(expected->size(), 2u * 20000);

  const Text gbk = Utf8ToAnsi(utf8);
  ASSERT_EQ(gbk.size(), expected->size());
  EXPECT_TRUE(gbk == *expected);
  EXPECT_TRUE(WideToGbk(MultiByteToWide(utf8)) == *expected);
}

// Including the sequences glibc lacks: the euro byte, the user-defined areas and the rest.
TEST(GbkReferenceTest, EverySequenceOfTheWindowsTableComesBackUnchanged) {
  std::string gbk = EveryDoubleByteSequence();
  gbk += '\x80';
  const Bytes wide = GbkToWide(gbk);
  ASSERT_EQ(wide.size(), (gbk.size() / 2 + 1) * 2 + 2);  // a unit per character, a terminator
  EXPECT_EQ(AsString(Bytes(wide.end() - 4, wide.end())), std::string("\xAC\x20\0\0", 4));
  EXPECT_EQ(WideToMultiByte(wide, kCodePageGbk).size(), gbk.size());
  EXPECT_TRUE(WideToMultiByte(wide, kCodePageGbk) == gbk);
  EXPECT_TRUE(WideToGbk(wide) == gbk);
}

}  // namespace
}  // namespace vorlane
