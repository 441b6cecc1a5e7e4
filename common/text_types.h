// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstring>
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

// The bytes before the first zero byte, as a Text.
inline Text TextFromBytes(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return Text();
  const void* zero = std::memchr(data, 0, size);
  const std::size_t n = zero ? static_cast<const std::uint8_t*>(zero) - data : size;
  return Text(reinterpret_cast<const char*>(data), n);
}

inline Text TextFromBytes(const Bytes& bytes) { return TextFromBytes(bytes.data(), bytes.size()); }

inline Bytes BytesFromText(std::string_view text) { return Bytes(text.begin(), text.end()); }

}  // namespace vorlane
