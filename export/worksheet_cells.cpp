// SPDX-License-Identifier: MIT
#include "export/worksheet_cells.h"

namespace vorlane {

// Grows the outer vector first and then only the chosen row, so each row keeps its own length. For
// example, At(2, 3) on an empty sheet leaves rows 0 and 1 empty and gives row 2 four cells.
SheetCell& WorksheetCells::At(int row, int column) {
  const auto r = static_cast<std::size_t>(row);
  const auto c = static_cast<std::size_t>(column);
  if (rows_.size() <= r) rows_.resize(r + 1);
  std::vector<SheetCell>& cells = rows_[r];
  if (cells.size() <= c) cells.resize(c + 1);
  return cells[c];
}

// Never grows anything. A padding cell within a row's length is still returned, with IsUsed false.
const SheetCell* WorksheetCells::Find(int row, int column) const {
  if (row < 0 || column < 0) return nullptr;
  const auto r = static_cast<std::size_t>(row);
  const auto c = static_cast<std::size_t>(column);
  if (r >= rows_.size() || c >= rows_[r].size()) return nullptr;
  return &rows_[r][c];
}

}  // namespace vorlane
