// SPDX-License-Identifier: MIT
#include "fuzz/encoding_checks.h"

#include <cstdint>

namespace vorlane::fuzz {

// Reads one sequence at a time: the lead byte fixes its length, its payload bits and the smallest
// value that length may carry, so overlong forms fail.
bool IsValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t lowest = 0;
    // Leads 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 start values
    // beyond U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, value = lead & 0x1F, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, value = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, value = lead & 0x07, lowest = 0x10000;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is invalid.
    if (i + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      value = (value << 6) | (next & 0x3F);
    }
    // For example, E0 80 80 gives 0, which is below 0x800, and ED A0 80 gives 0xD800, a surrogate;
    // both fail.
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// A lone low surrogate fails, and so does a high one at the end or before a non-low unit; a valid
// pair is stepped over as one.
bool IsWellFormedUtf16(std::u16string_view units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
      ++i;
    }
  }
  return true;
}

bool IsGbkStructure(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // Every other byte takes the next one as its trail, and a lead at the very end fails.
    if (lead <= 0x80 || lead == 0xFF) continue;
    if (i + 1 >= bytes.size()) return false;
    const auto trail = static_cast<unsigned char>(bytes[++i]);
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
  }
  return true;
}

std::u16string UnitsOf(const Bytes& wide) {
  std::u16string units;
  // Each pair is low byte first, so 41 00 gives U+0041; the loop condition drops an odd last byte.
  for (std::size_t i = 0; i + 1 < wide.size(); i += 2) {
    units.push_back(static_cast<char16_t>(wide[i] | (wide[i + 1] << 8)));
  }
  return units;
}

}  // namespace vorlane::fuzz
