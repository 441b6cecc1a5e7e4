// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane {

// GBK byte text. It never holds a zero byte: text made from bytes stops at the first one.
using Text = std::string;

// A counted byte buffer that may hold zero bytes (response bodies, UTF-16LE wide text).
using Bytes = std::vector<std::uint8_t>;

// An ordered list of texts, as made by splitting a text at a separator.
using TextList = std::vector<Text>;

// What a terminated text holds: the part before the first zero, or all of it when it has none.
inline std::string_view UpToFirstZero(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

// Blocks of units are checked without an early exit, which the compiler turns into vector code:
// a search unit by unit added a tenth to a page's conversion (encoding_bench
// BM_Utf8ToAnsiTwoStepsUtf16: 2.6 ms of CPU with units.find in its place, 2.4 ms with the blocks).
inline std::u16string_view UpToFirstZero(std::u16string_view units) {
  constexpr std::size_t kBlock = 64;
  std::size_t start = 0;
  for (; start + kBlock <= units.size(); start += kBlock) {
    unsigned zeroUnits = 0;
    for (std::size_t i = 0; i < kBlock; ++i) zeroUnits += units[start + i] == 0;
    if (zeroUnits != 0) break;
  }
  return units.substr(0, units.find(u'\0', start));
}

// The bytes before the first zero byte, as a Text.
inline Text TextFromBytes(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return Text();
  return Text(UpToFirstZero(std::string_view(reinterpret_cast<const char*>(data), size)));
}

inline Text TextFromBytes(const Bytes& bytes) { return TextFromBytes(bytes.data(), bytes.size()); }

inline Bytes BytesFromText(std::string_view text) { return Bytes(text.begin(), text.end()); }

}  // namespace vorlane
