// SPDX-License-Identifier: MIT
#include "export/application_state.h"

namespace vorlane {

void ApplicationState::ShowIfVisible(SpreadsheetWorkbook& workbook) {
  if (!visible || workbook.IsShown() || workbook.Path().empty()) return;
  workbook.MarkShown();
  // Nobody is told when no program could be started.
  if (opener) opener(workbook.Path());
}

}  // namespace vorlane
