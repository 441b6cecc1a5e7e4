// SPDX-License-Identifier: MIT
#include "regex/internal/utf8_subject.h"

#include <algorithm>

#include "common/utf16.h"

namespace vorlane {

// Counted without branches, so that the loop vectorizes: every unit takes one byte, one more from
// 0x80 and another from 0x800; a surrogate pair's two units take four bytes, not six.
std::size_t Utf8Size(std::u16string_view units) {
  std::size_t size = units.size();
  for (const char16_t u : units) {
    size += static_cast<std::size_t>(u >= 0x80) + static_cast<std::size_t>(u >= 0x800) -
            static_cast<std::size_t>(IsSurrogate(u));
  }
  return size;
}

// `units` is well-formed: a high surrogate always has its low one after it.
std::string Utf8OfUtf16(std::u16string_view units) {
  std::string out(Utf8Size(units), '\0');
  char* at = out.data();
  const std::size_t n = units.size();
  for (std::size_t i = 0; i < n; ++i) {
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
