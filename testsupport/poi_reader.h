// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "testsupport/workbook_reading.h"

namespace vorlane::test {

// A workbook as Apache POI's HSSF reader (Debian's libapache-poi-java, on the JRE) reads it: the
// strictest of the readers about the order of the records. Its refusal is the reading's error.
WorkbookReading ReadWithPoi(const std::string& path);

}  // namespace vorlane::test
