// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "export/sheets_owner.h"
#include "export/xls_writer.h"

namespace vorlane {

// One workbook of the application: its worksheets, and the file it was saved to or opened from.
class SpreadsheetWorkbook : public SheetsOwner,
                            public std::enable_shared_from_this<SpreadsheetWorkbook> {
 public:
  // A new workbook with one empty worksheet, "Sheet1".
  static std::shared_ptr<SpreadsheetWorkbook> CreateNew();
  // A workbook opened from `path`. Its file is shown to the user by the desktop's spreadsheet
  // program; its cells are not read into this model, so it has no sheets here and cannot be
  // saved again.
  static std::shared_ptr<SpreadsheetWorkbook> CreateOpened(std::string path);

  std::shared_ptr<SpreadsheetSheets> Sheets() override;

  // Writes the workbook as an Excel 97-2003 file to `path`, replacing any file there only once
  // the new one is complete. On success the workbook belongs to that file from now on.
  bool SaveAs(const std::string& path);

  // The file the workbook was saved to or opened from; "" before that.
  const std::string& Path() const { return path_; }

  bool IsShown() const { return shown_; }
  void MarkShown() { shown_ = true; }

  const SheetList& SheetCells() const { return sheets_; }
  // Adds an empty worksheet after the last one; null for a workbook whose cells were not read.
  std::shared_ptr<WorksheetCells> AppendSheet();

 private:
  SpreadsheetWorkbook(bool cellsLoaded, std::string path);

  SheetList sheets_;
  std::string path_;
  bool cellsLoaded_;
  bool shown_ = false;
};

}  // namespace vorlane
