// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "common/child_process.h"

namespace vorlane::test {

// A workbook as another spreadsheet program reads it: converted to CSV in UTF-8 by that program,
// run headless with a home folder of its own.
struct CsvReading {
  ProcessResult process;  // the converter's exit status and what it printed
  std::string csv;        // "" when it wrote no file
};

CsvReading ReadWithLibreOffice(const std::string& workbookPath);
CsvReading ReadWithSsconvert(const std::string& workbookPath);  // gnumeric's converter

// The rows of a CSV text: fields split at commas, double quotes around a field with "" for a
// quote inside it, lines ending in LF or CR LF.
std::vector<std::vector<std::string>> ParseCsv(const std::string& csv);

}  // namespace vorlane::test
