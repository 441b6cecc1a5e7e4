// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorlane {

// The most characters (UTF-16 units) one cell can hold.
inline constexpr std::size_t kMaxCellCharacters = 32767;

// ASCII reads the same in GBK and UTF-16: such a text needs no converter, and its bytes are its
// compressed (8-bit) characters as they stand.
bool IsAscii(std::string_view text);

// A cell's GBK text as the UTF-16 units the workbook stores, cut after kMaxCellCharacters units
// (never between the two halves of a surrogate pair).
std::u16string CellTextUnits(std::string_view gbkText);

// The number of units CellTextUnits gives and whether every one of them is below 0x100, so
// that the text can be stored as 8-bit characters.
struct CellTextShape {
  std::size_t units = 0;
  bool compressed = true;
};
CellTextShape ShapeOfCellText(std::string_view gbkText);

}  // namespace vorlane
