// SPDX-License-Identifier: MIT
#include "export/spreadsheet_sheets.h"

#include "export/spreadsheet_workbook.h"

namespace vorlane {

SpreadsheetSheets::SpreadsheetSheets(std::shared_ptr<SpreadsheetWorkbook> workbook)
    : workbook_(std::move(workbook)) {}

// An opened workbook keeps no sheets here, so it counts 0.
int SpreadsheetSheets::Count() const { return static_cast<int>(workbook_->SheetCells().size()); }

std::shared_ptr<SpreadsheetWorksheet> SpreadsheetSheets::Item(int number) const {
  // Item(0) is null; each call builds a new worksheet object over the same shared cells.
  if (number < 1 || number > Count()) return nullptr;
  return std::make_shared<SpreadsheetWorksheet>(
      workbook_, workbook_->SheetCells()[static_cast<std::size_t>(number - 1)]);
}

std::shared_ptr<SpreadsheetWorksheet> SpreadsheetSheets::Add() {
  auto cells = workbook_->AppendSheet();
  // Null for an opened workbook, whose AppendSheet refuses.
  if (!cells) return nullptr;
  return std::make_shared<SpreadsheetWorksheet>(workbook_, std::move(cells));
}

}  // namespace vorlane
