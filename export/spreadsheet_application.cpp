// SPDX-License-Identifier: MIT
#include "export/spreadsheet_application.h"

#include "export/spreadsheet_sheets.h"
#include "export/spreadsheet_workbooks.h"

namespace vorlane {

// The state is shared with every Workbooks collection this application hands out, so workbooks
// opened through any of them are the ones SetVisible shows.
SpreadsheetApplication::SpreadsheetApplication(DesktopOpener opener)
    : state_(std::make_shared<ApplicationState>()) {
  state_->opener = std::move(opener);
}

std::shared_ptr<SpreadsheetApplication> SpreadsheetApplication::Create(DesktopOpener opener) {
  // Built through a shared_ptr because Application() relies on shared_from_this.
  return std::shared_ptr<SpreadsheetApplication>(new SpreadsheetApplication(std::move(opener)));
}

std::shared_ptr<SpreadsheetWorkbooks> SpreadsheetApplication::Workbooks() {
  // A fresh collection per call, but all of them read the same state.
  return std::make_shared<SpreadsheetWorkbooks>(state_);
}

std::shared_ptr<SpreadsheetApplication> SpreadsheetApplication::Application() {
  return shared_from_this();
}

std::shared_ptr<SpreadsheetSheets> SpreadsheetApplication::Sheets() {
  if (!state_->activeWorkbook) return nullptr;
  return state_->activeWorkbook->Sheets();
}

void SpreadsheetApplication::SetVisible(bool visible) {
  state_->visible = visible;
  // Hiding never un-shows a workbook; its shown mark stays set.
  if (!visible) return;
  // Copied: showing must not be disturbed by an opener that opens further workbooks.
  const auto workbooks = state_->workbooks;
  for (const auto& workbook : workbooks) state_->ShowIfVisible(*workbook);
}

}  // namespace vorlane
