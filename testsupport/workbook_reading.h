// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "testsupport/child_process.h"

namespace vorlane::test {

// A workbook as one of the independent readers (python3-xlrd, Apache POI, SheetJS) read it back;
// texts in UTF-8.
struct ReadCell {
  int row = 0;
  int column = 0;
  int type = 0;  // 1 text, 6 blank, anything else another kind (xlrd's cell types)
  std::string format;
  std::string value;
};

struct ReadSheet {
  std::string name;
  int rows = 0;
  int columns = 0;
  std::vector<ReadCell> cells;  // the non-empty ones, row by row

  const ReadCell* At(int row, int column) const;
};

struct WorkbookReading {
  bool ok = false;
  std::string error;  // the reader's complaint when it could not read the file
  std::vector<ReadSheet> sheets;
};

inline constexpr int kReadText = 1;
inline constexpr int kReadBlank = 6;

// Parses what the readers' dump scripts print, one line each:
//   S <name> <rows> <columns>                 a sheet, its cells on the lines after it
//   C <row> <column> <type> <format> <value>  a cell
// tab-separated, with names, formats and values hex-encoded UTF-8.
WorkbookReading ParseWorkbookDump(const std::string& dump);

// Runs a reader's dump program (`argv`, with `extraEnv` beside the test's environment) and parses
// what it prints; a reader that fails gives its error output as the reading's error.
WorkbookReading RunWorkbookDump(const std::vector<std::string>& argv,
                                const Environment& extraEnv = {});

}  // namespace vorlane::test
