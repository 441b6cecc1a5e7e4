// SPDX-License-Identifier: MIT
#include "export/excel_program.h"

namespace vorlane {

bool ExcelProgram::Start() {
  application_.reset();
  try {
    application_ = SpreadsheetApplication::Create(opener_);
  } catch (...) {
    application_.reset();
  }
  return application_ != nullptr;
}

void ExcelProgram::SetVisible(bool visible) {
  if (!application_) return;
  try {
    application_->SetVisible(visible);
  } catch (...) {
    // The failed call is dropped; the export goes on.
  }
}

}  // namespace vorlane
