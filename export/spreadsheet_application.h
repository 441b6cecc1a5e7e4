// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "export/application_state.h"
#include "export/sheets_owner.h"

namespace vorlane {

class SpreadsheetWorkbooks;

// The spreadsheet application object: what the export drives in place of a running Excel.
// Starts invisible; made visible, it shows its saved workbooks through `opener`.
class SpreadsheetApplication : public SheetsOwner,
                               public std::enable_shared_from_this<SpreadsheetApplication> {
 public:
  static std::shared_ptr<SpreadsheetApplication> Create(DesktopOpener opener);

  std::shared_ptr<SpreadsheetWorkbooks> Workbooks();
  // The application object itself, as its Application property gives it.
  std::shared_ptr<SpreadsheetApplication> Application();
  // The sheets of the active workbook; null when there is none.
  std::shared_ptr<SpreadsheetSheets> Sheets() override;

  void SetVisible(bool visible);
  bool Visible() const { return state_->visible; }

 private:
  explicit SpreadsheetApplication(DesktopOpener opener);

  std::shared_ptr<ApplicationState> state_;
};

}  // namespace vorlane
