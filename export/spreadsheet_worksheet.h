// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "export/spreadsheet_range.h"
#include "common/text_types.h"
#include "export/worksheet_cells.h"

namespace vorlane {

class SpreadsheetWorkbook;

// One worksheet of a workbook. It keeps its workbook alive, as an automation reference would.
class SpreadsheetWorksheet {
 public:
  SpreadsheetWorksheet(std::shared_ptr<SpreadsheetWorkbook> workbook,
                       std::shared_ptr<WorksheetCells> cells);

  const std::string& Name() const { return cells_->Name(); }

  // The cells between two A1 corner addresses; null when either is not a cell of the sheet.
  std::shared_ptr<SpreadsheetRange> Range(const Text& corner1, const Text& corner2) const;

  // Saves the workbook the sheet belongs to under `path` (a file name in the file system's own
  // encoding). False when it could not be saved.
  bool SaveAs(const std::string& path) const;

 private:
  std::shared_ptr<SpreadsheetWorkbook> workbook_;
  std::shared_ptr<WorksheetCells> cells_;
};

}  // namespace vorlane
