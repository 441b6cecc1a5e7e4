// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "export/spreadsheet_worksheet.h"

namespace vorlane {

class SpreadsheetWorkbook;

// The Sheets collection of one workbook.
class SpreadsheetSheets {
 public:
  explicit SpreadsheetSheets(std::shared_ptr<SpreadsheetWorkbook> workbook);

  int Count() const;
  // Sheet `number`, counted from 1; null when there is no such sheet.
  std::shared_ptr<SpreadsheetWorksheet> Item(int number) const;
  // A new empty worksheet after the last one.
  std::shared_ptr<SpreadsheetWorksheet> Add();

 private:
  std::shared_ptr<SpreadsheetWorkbook> workbook_;
};

}  // namespace vorlane
