// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

#include "common/text_types.h"

namespace vorlane {

// The largest worksheet of an Excel 97-2003 workbook.
inline constexpr int kSheetRows = 65536;
inline constexpr int kSheetColumns = 256;

// A cell's place on a sheet, both counted from 0.
struct CellPosition {
  int row = 0;
  int column = 0;
};

// The lower-case column name of column `column` (counted from 1): "a" to "z", then "aa", "ab"
// and so on. "" for a column below 1.
Text ColumnLetters(int column);

// A single-cell address in A1 notation, lower case: ColumnLetters(column) and the row number
// (both counted from 1), such as "a1" or "c7".
Text CellAddress(int column, int row);

// Reads an A1 address ("c7", "C7", "$C$7") that lies on the sheet; nothing for anything else.
std::optional<CellPosition> ParseCellAddress(std::string_view address);

}  // namespace vorlane
