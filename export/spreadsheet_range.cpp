// SPDX-License-Identifier: MIT
#include "export/spreadsheet_range.h"

#include <algorithm>

namespace vorlane {

namespace {
// Exact strings compared in SetNumberFormatLocal and returned by NumberFormatLocal; no other
// format is kept.
constexpr char kTextFormat[] = "@";
constexpr char kGeneralFormat[] = "General";
}  // namespace

// Sorts the corners per axis: (5, 1) and (2, 3) give first (2, 1) and last (5, 3), so the loops
// run upward.
SpreadsheetRange::SpreadsheetRange(std::shared_ptr<WorksheetCells> cells, CellPosition corner1,
                                   CellPosition corner2)
    : cells_(std::move(cells)),
      first_{std::min(corner1.row, corner2.row), std::min(corner1.column, corner2.column)},
      last_{std::max(corner1.row, corner2.row), std::max(corner1.column, corner2.column)} {}

// Row-major; At creates each cell reached, and each reference is used before the next At can move
// it.
template <typename Change>
void SpreadsheetRange::ForEachCell(Change change) {
  for (int row = first_.row; row <= last_.row; ++row) {
    for (int column = first_.column; column <= last_.column; ++column) {
      change(cells_->At(row, column));
    }
  }
}

bool SpreadsheetRange::SetNumberFormatLocal(const Text& format) {
  if (format != kTextFormat && format != kGeneralFormat) return false;
  const bool text = format == kTextFormat;
  // "General" clears the text mark, yet the cells stay created.
  ForEachCell([text](SheetCell& cell) { cell.textFormat = text; });
  return true;
}

Text SpreadsheetRange::NumberFormatLocal() const {
  // Reads only the first cell, creating nothing; an untouched cell reads as "General".
  const SheetCell* cell = cells_->Find(first_.row, first_.column);
  return cell != nullptr && cell->textFormat ? kTextFormat : kGeneralFormat;
}

bool SpreadsheetRange::SetValue(const Text& value) {
  ForEachCell([&value](SheetCell& cell) {
    cell.value = value;
    cell.hasValue = true;
  });
  return true;
}

Text SpreadsheetRange::Value() const {
  const SheetCell* cell = cells_->Find(first_.row, first_.column);
  return cell != nullptr ? cell->value : Text();
}

}  // namespace vorlane
