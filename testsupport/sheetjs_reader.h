// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "testsupport/workbook_reading.h"

namespace vorlane::test {

// A workbook as SheetJS (the npm package "xlsx", at the version testsupport/sheetjs pins) reads
// it on Node.js, told to fail on anything it does not expect.
WorkbookReading ReadWithSheetJs(const std::string& path);

}  // namespace vorlane::test
