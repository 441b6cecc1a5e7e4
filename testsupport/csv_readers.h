// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "testsupport/child_process.h"

namespace vorlane::test {

// A workbook as another spreadsheet program reads it: converted to CSV in UTF-8 by that program,
// run headless with a home folder of its own.
struct CsvReading {
  ProcessResult process;  // the converter's exit status and what it printed
  std::string csv;        // "" when it wrote no file
};

CsvReading ReadWithLibreOffice(const std::string& workbookPath);
CsvReading ReadWithSsconvert(const std::string& workbookPath);  // gnumeric's converter

// Every sheet of a workbook, each converted to CSV on its own, in the order of the sheets.
struct CsvSheetsReading {
  ProcessResult process;
  std::vector<std::string> sheets;
};

CsvSheetsReading ReadSheetsWithLibreOffice(const std::string& workbookPath);
CsvSheetsReading ReadSheetsWithSsconvert(const std::string& workbookPath);

// What gnumeric says on its error output about the workbook: its warnings less the one that it
// has no character widths for a font (such as SimSun, the default font of a Chinese workbook)
// and guesses them, which is about its own tables, not about the file.
std::string SsconvertComplaints(const std::string& errorOutput);

// The rows of a CSV text: fields split at commas, double quotes around a field with "" for a
// quote inside it, lines ending in LF or CR LF.
std::vector<std::vector<std::string>> ParseCsv(const std::string& csv);

}  // namespace vorlane::test
