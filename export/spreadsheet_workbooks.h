// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "export/application_state.h"

namespace vorlane {

// The application's Workbooks collection.
class SpreadsheetWorkbooks {
 public:
  explicit SpreadsheetWorkbooks(std::shared_ptr<ApplicationState> state);

  int Count() const;
  // A new workbook with one empty sheet; it becomes the active workbook.
  std::shared_ptr<SpreadsheetWorkbook> Add();
  // Opens the workbook file `path` and makes it the active workbook; when that file is already
  // open, the workbook already open. Shown at once when the application is visible. Null when
  // the file cannot be read.
  std::shared_ptr<SpreadsheetWorkbook> Open(const std::string& path);

 private:
  std::shared_ptr<SpreadsheetWorkbook> FindOpen(const std::string& path) const;

  std::shared_ptr<ApplicationState> state_;
};

}  // namespace vorlane
