// SPDX-License-Identifier: MIT
#include "export/spreadsheet_worksheet.h"

#include "export/spreadsheet_workbook.h"

namespace vorlane {

SpreadsheetWorksheet::SpreadsheetWorksheet(std::shared_ptr<SpreadsheetWorkbook> workbook,
                                           std::shared_ptr<WorksheetCells> cells)
    : workbook_(std::move(workbook)), cells_(std::move(cells)) {}

std::shared_ptr<SpreadsheetRange> SpreadsheetWorksheet::Range(const Text& corner1,
                                                              const Text& corner2) const {
  // Parsing accepts lower case and '$' marks, so "$B$2" and "b2" are the same corner.
  const auto first = ParseCellAddress(corner1);
  const auto second = ParseCellAddress(corner2);
  // Both addresses must parse; Range("b2", "a1") and Range("a1", "b2") name the same four cells.
  if (!first || !second) return nullptr;
  return std::make_shared<SpreadsheetRange>(cells_, *first, *second);
}

// Saves every sheet of the workbook, not only this one; an opened workbook refuses.
bool SpreadsheetWorksheet::SaveAs(const std::string& path) const { return workbook_->SaveAs(path); }

}  // namespace vorlane
