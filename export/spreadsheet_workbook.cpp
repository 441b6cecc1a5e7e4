// SPDX-License-Identifier: MIT
#include "export/spreadsheet_workbook.h"

#include "export/replace_file.h"
#include "export/spreadsheet_sheets.h"

namespace vorlane {

SpreadsheetWorkbook::SpreadsheetWorkbook(bool cellsLoaded, std::string path)
    : path_(std::move(path)), cellsLoaded_(cellsLoaded) {}

std::shared_ptr<SpreadsheetWorkbook> SpreadsheetWorkbook::CreateNew() {
  // The constructor is private, so make_shared cannot be used; a shared_ptr owner is needed before
  // Sheets calls shared_from_this.
  std::shared_ptr<SpreadsheetWorkbook> workbook(new SpreadsheetWorkbook(true, {}));
  workbook->AppendSheet();
  return workbook;
}

std::shared_ptr<SpreadsheetWorkbook> SpreadsheetWorkbook::CreateOpened(std::string path) {
  return std::shared_ptr<SpreadsheetWorkbook>(new SpreadsheetWorkbook(false, std::move(path)));
}

std::shared_ptr<SpreadsheetSheets> SpreadsheetWorkbook::Sheets() {
  return std::make_shared<SpreadsheetSheets>(shared_from_this());
}

std::shared_ptr<WorksheetCells> SpreadsheetWorkbook::AppendSheet() {
  if (!cellsLoaded_) return nullptr;
  // Named by position: the second sheet added is "Sheet2".
  auto cells = std::make_shared<WorksheetCells>("Sheet" + std::to_string(sheets_.size() + 1));
  sheets_.push_back(cells);
  return cells;
}

bool SpreadsheetWorkbook::SaveAs(const std::string& path) {
  // Saving a workbook whose cells were never read would replace its file with an empty one.
  if (!cellsLoaded_) return false;
  // The writer gets every sheet, in order, through the sink that ReplaceFileAtomically supplies.
  const bool saved = ReplaceFileAtomically(
      path, [this](ByteSink& sink) { return WriteXlsWorkbook(sink, sheets_); });
  // A failed save leaves Path() unchanged; on success FindOpen and ShowIfVisible see the new file.
  // Saving shows nothing by itself.
  if (saved) path_ = path;
  return saved;
}

}  // namespace vorlane
