// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <vector>

#include "export/desktop_opener.h"
#include "export/spreadsheet_workbook.h"

namespace vorlane {

// What the application object and its Workbooks collection share: the open workbooks, the
// active one, whether the application is visible, and how a workbook is shown.
struct ApplicationState {
  std::vector<std::shared_ptr<SpreadsheetWorkbook>> workbooks;
  std::shared_ptr<SpreadsheetWorkbook> activeWorkbook;
  bool visible = false;
  DesktopOpener opener;

  // A visible application shows each workbook that lives in a file, once, in the desktop's
  // spreadsheet program. A workbook never saved has nothing to show.
  void ShowIfVisible(SpreadsheetWorkbook& workbook);
};

}  // namespace vorlane
