// SPDX-License-Identifier: MIT
#include "engine_strings.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "code_page.h"

namespace vorlane {

std::u16string EngineStringOfText(const Text& text) {
  std::u16string units = EngineStringOfWide(MultiByteToWide(text, kCodePageGbk));
  if (!units.empty() && units.back() == u'\0') units.pop_back();  // the terminator
  return units;
}

Text TextOfEngineString(std::u16string_view units) {
  return WideToMultiByte(WideOfEngineString(units), kCodePageGbk);
}

// Wide text is little-endian; where the machine is too, units and bytes are copied as they are
// (a searched page is a megabyte).
std::u16string EngineStringOfWide(const Bytes& wide) {
  std::u16string units(wide.size() / 2, u'\0');
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(units.data(), wide.data(), units.size() * 2);
  } else {
    for (std::size_t i = 0; i < units.size(); ++i) {
      units[i] = static_cast<char16_t>(wide[2 * i] | (wide[2 * i + 1] << 8));
    }
  }
  return units;
}

Bytes WideOfEngineString(std::u16string_view units) {
  Bytes wide(units.size() * 2);
  if constexpr (std::endian::native == std::endian::little) {
    if (!units.empty()) std::memcpy(wide.data(), units.data(), wide.size());
  } else {
    for (std::size_t i = 0; i < units.size(); ++i) {
      wide[2 * i] = static_cast<std::uint8_t>(units[i] & 0xFF);
      wide[2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
    }
  }
  return wide;
}

}  // namespace vorlane
