// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "export/cell_address.h"
#include "common/text_types.h"
#include "export/worksheet_cells.h"

namespace vorlane {

// A rectangle of cells on one worksheet, between two corners given in any order.
class SpreadsheetRange {
 public:
  SpreadsheetRange(std::shared_ptr<WorksheetCells> cells, CellPosition corner1,
                   CellPosition corner2);

  // Sets the local number format of every cell of the range: "@" (text) or "General". False,
  // with nothing changed, for a format this workbook does not know.
  bool SetNumberFormatLocal(const Text& format);
  // The number format of the range's first cell.
  Text NumberFormatLocal() const;

  // Gives every cell of the range the string `value`.
  bool SetValue(const Text& value);
  // The value of the range's first cell ("" when it has none).
  Text Value() const;

  CellPosition First() const { return first_; }
  CellPosition Last() const { return last_; }

 private:
  template <typename Change>
  void ForEachCell(Change change);

  std::shared_ptr<WorksheetCells> cells_;
  CellPosition first_;
  CellPosition last_;
};

}  // namespace vorlane
