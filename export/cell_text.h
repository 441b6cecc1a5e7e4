// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorlane {

// The most characters (UTF-16 units) one cell can hold.
inline constexpr std::size_t kMaxCellCharacters = 32767;

// A cell's GBK text as the UTF-16 units the workbook stores, cut after kMaxCellCharacters units
// (never between the two halves of a surrogate pair).
std::u16string CellTextUnits(std::string_view gbkText);

}  // namespace vorlane
