// SPDX-License-Identifier: MIT
#include "regex/internal/utf8_subject.h"

#include <algorithm>
#include <cstdint>

#include "common/utf16.h"

namespace vorlane {

// Counted without branches, so that the loop vectorizes: every unit takes one byte, one more from
// 0x80 and another from 0x800; a surrogate pair's two units take four bytes, not six. Each unit
// adds at most two, so a block's extra bytes fit in 16 bits, the lanes' own width: a wider sum
// would spend the loop widening.
std::size_t Utf8Size(std::u16string_view units) {
  constexpr std::size_t kBlock = 4096;
  std::size_t size = units.size();
  for (std::size_t from = 0; from < units.size(); from += kBlock) {
    const std::u16string_view block = units.substr(from, kBlock);
    std::uint16_t extra = 0;
    for (const char16_t u : block) {
      extra = static_cast<std::uint16_t>(extra + (u >= 0x80) + (u >= 0x800) - IsSurrogate(u));
    }
    size += extra;
  }
  return size;
}

namespace {

// Units per block of the ASCII path: a block is tested and narrowed without an early exit, so that
// the compiler does both a vector at a time. Pages are mostly markup, so most blocks take it.
constexpr std::size_t kAsciiBlock = 32;

bool IsAsciiBlock(const char16_t* units) {
  unsigned bits = 0;  // not a bool, which the compiler does not vectorize
  for (std::size_t j = 0; j < kAsciiBlock; ++j) bits |= units[j];
  return bits < 0x80;
}

}  // namespace

// `units` is well-formed: a high surrogate always has its low one after it. The output pointer
// stays a local of this one function: a char written through any pointer that is not a local
// could be that pointer itself, so the compiler would store and reload it at every byte.
std::string Utf8OfUtf16(std::u16string_view units) {
  std::string out(Utf8Size(units), '\0');
  char* at = out.data();
  const std::size_t n = units.size();
  std::size_t i = 0;
  while (i < n) {
    if (i + kAsciiBlock <= n && IsAsciiBlock(units.data() + i)) {
      for (std::size_t j = 0; j < kAsciiBlock; ++j) at[j] = static_cast<char>(units[i + j]);
      at += kAsciiBlock;
      i += kAsciiBlock;
      continue;
    }
    // One character at a time to the block's end; a pair may run one unit past it.
    for (const std::size_t end = std::min(n, i + kAsciiBlock); i < end; ++i) {
      const char32_t u = units[i];
      if (u < 0x80) {
        *at++ = static_cast<char>(u);
      } else if (u < 0x800) {
        *at++ = static_cast<char>(0xC0 | (u >> 6));
        *at++ = static_cast<char>(0x80 | (u & 0x3F));
      } else if (!IsSurrogate(units[i])) {
        *at++ = static_cast<char>(0xE0 | (u >> 12));
        *at++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (u & 0x3F));
      } else {
        const char32_t c = 0x10000 + ((u - 0xD800) << 10) + (units[++i] - 0xDC00);
        *at++ = static_cast<char>(0xF0 | (c >> 18));
        *at++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
      }
    }
  }
  return out;
}

// Every byte but a continuation byte starts a character: one unit, two from a four-byte lead.
// Branch-free over locals, so that the walk vectorizes.
std::size_t Utf16OffsetWalker::UnitsAt(std::size_t byte) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8_.data());
  std::size_t units = 0;
  for (std::size_t i = byte_; i < byte; ++i) {
    units += static_cast<std::size_t>((bytes[i] & 0xC0) != 0x80) +
             static_cast<std::size_t>(bytes[i] >= 0xF0);
  }
  byte_ = std::max(byte_, byte);
  units_ += units;
  return units_;
}

}  // namespace vorlane
