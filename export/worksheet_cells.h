// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "common/text_types.h"

namespace vorlane {

// One cell as the workbook keeps it: a text value (cells hold only strings here) and whether its
// number format is "@" (text).
struct SheetCell {
  Text value;
  bool hasValue = false;
  bool textFormat = false;

  bool IsUsed() const { return hasValue || textFormat; }
};

// The cells of one worksheet, row by row, and the sheet's name.
class WorksheetCells {
 public:
  explicit WorksheetCells(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }

  // The cell at `row` and `column` (counted from 0, within the sheet), made when first touched.
  SheetCell& At(int row, int column);
  // The cell if it has been touched, else nullptr.
  const SheetCell* Find(int row, int column) const;

  // Rows from the first; a row holds cells from column 0 up to its last touched one.
  const std::vector<std::vector<SheetCell>>& Rows() const { return rows_; }

 private:
  std::string name_;
  std::vector<std::vector<SheetCell>> rows_;
};

}  // namespace vorlane
