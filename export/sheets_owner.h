// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

namespace vorlane {

class SpreadsheetSheets;

// Whatever hands out a Sheets collection: the application (the sheets of its active workbook)
// or a workbook (its own).
class SheetsOwner {
 public:
  virtual ~SheetsOwner() = default;
  // Null when there are no sheets to hand out.
  virtual std::shared_ptr<SpreadsheetSheets> Sheets() = 0;
};

}  // namespace vorlane
