// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "testsupport/workbook_reading.h"

namespace vorlane::test {

// A workbook as python3-xlrd (Debian's, with formatting_info) reads it.
WorkbookReading ReadWithXlrd(const std::string& path);

// Runs Debian's python3 on `script` with `args`; what it prints, or "" and `ok` false.
std::string RunPython(const std::string& script, const std::vector<std::string>& args, bool& ok);

}  // namespace vorlane::test
