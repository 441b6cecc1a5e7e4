// SPDX-License-Identifier: MIT
#include "encoding/wide_text.h"

#include <array>
#include <bit>
#include <cstring>

namespace vorlane {
namespace {

constexpr std::size_t kPieceUnits = 4096;

}  // namespace

void ForEachUnitPiece(const Bytes& wide,
                      const std::function<void(std::u16string_view units, bool last)>& piece) {
  const std::size_t unitCount = wide.size() / 2;
  std::array<char16_t, kPieceUnits> units;
  std::size_t next = 0;
  for (;;) {
    std::size_t filled = 0;
    bool zeroFound = false;
    while (filled < units.size() && next < unitCount) {
      const auto unit = static_cast<char16_t>(wide[2 * next] | (wide[2 * next + 1] << 8));
      ++next;
      if (unit == 0) {
        zeroFound = true;
        break;
      }
      units[filled++] = unit;
    }
    const bool last = zeroFound || next == unitCount;
    piece(std::u16string_view(units.data(), filled), last);
    if (last) return;
  }
}

std::u16string UnitsOfWide(const Bytes& wide) {
  std::u16string all;
  all.reserve(wide.size() / 2);
  ForEachUnitPiece(wide, [&all](std::u16string_view units, bool) { all += units; });
  return all;
}

// Where the machine is little-endian the units already are the bytes wanted, and one copy does
// (a converted page is a megabyte; the byte-by-byte loop was a tenth of a regex search's time).
void AppendUnits(Bytes& wide, std::u16string_view units) {
  const std::size_t start = wide.size();
  wide.resize(start + 2 * units.size());
  std::uint8_t* out = wide.data() + start;
  if constexpr (std::endian::native == std::endian::little) {
    if (!units.empty()) std::memcpy(out, units.data(), 2 * units.size());
  } else {
    for (const char16_t unit : units) {
      *out++ = static_cast<std::uint8_t>(unit & 0xFF);
      *out++ = static_cast<std::uint8_t>(unit >> 8);
    }
  }
}

}  // namespace vorlane
