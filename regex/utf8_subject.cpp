// SPDX-License-Identifier: MIT
#include "regex/utf8_subject.h"

#include "common/utf16.h"

namespace vorlane {
namespace {

std::size_t Utf8Size(std::u16string_view units) {
  std::size_t size = 0;
  for (const char16_t u : units) {
    // A pair's high half counts all four bytes, its low half none.
    size += u < 0x80 ? 1 : u < 0x800 ? 2 : IsHighSurrogate(u) ? 4 : IsLowSurrogate(u) ? 0 : 3;
  }
  return size;
}

}  // namespace

std::string Utf8OfUtf16(std::u16string_view units) {
  std::string out(Utf8Size(units), '\0');
  std::size_t at = 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t u = units[i];
    if (u < 0x80) {
      out[at++] = static_cast<char>(u);
    } else if (u < 0x800) {
      out[at++] = static_cast<char>(0xC0 | (u >> 6));
      out[at++] = static_cast<char>(0x80 | (u & 0x3F));
    } else if (IsHighSurrogate(units[i])) {
      const char32_t c = 0x10000 + ((u - 0xD800) << 10) + (units[++i] - 0xDC00);
      out[at++] = static_cast<char>(0xF0 | (c >> 18));
      out[at++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out[at++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out[at++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out[at++] = static_cast<char>(0xE0 | (u >> 12));
      out[at++] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out[at++] = static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

std::size_t Utf16OffsetWalker::UnitsAt(std::size_t byte) {
  // Every byte but a continuation byte starts a character: one unit, two from a four-byte lead.
  for (; byte_ < byte; ++byte_) {
    const auto b = static_cast<unsigned char>(utf8_[byte_]);
    units_ += (b & 0xC0) != 0x80 ? (b >= 0xF0 ? 2 : 1) : 0;
  }
  return units_;
}

}  // namespace vorlane
