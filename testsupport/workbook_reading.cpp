// SPDX-License-Identifier: MIT
#include "testsupport/workbook_reading.h"

#include <sstream>

namespace vorlane::test {

namespace {

// Two hex digits make each byte, and an odd last digit is dropped. A pair with no leading hex
// digit makes std::stoi throw.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Always returns at least one field: a line without tabs yields itself, and a line ending in a tab
// yields an empty last field.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace

// Linear search where the first cell at that position wins; returns null when there is none.
const ReadCell* ReadSheet::At(int row, int column) const {
  for (const ReadCell& cell : cells) {
    if (cell.row == row && cell.column == column) return &cell;
  }
  return nullptr;
}

// An S line starts a sheet with a hex name and two integers. A C line adds a cell with three
// integers and two hex fields to the latest sheet. Any other line, an empty line, or a C line
// before the first S stops parsing with an error and leaves ok false.
WorkbookReading ParseWorkbookDump(const std::string& dump) {
  WorkbookReading book;
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f[0] == "S" && f.size() == 4) {
      book.sheets.push_back({FromHex(f[1]), std::stoi(f[2]), std::stoi(f[3]), {}});
    } else if (f[0] == "C" && f.size() == 6 && !book.sheets.empty()) {
      book.sheets.back().cells.push_back(
          {std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), FromHex(f[4]), FromHex(f[5])});
    } else {
      book.error = "unexpected line in the reader's output: " + line;
      return book;
    }
  }
  book.ok = true;
  return book;
}

// A nonzero exit status makes the process's standard error the error text; otherwise its standard
// output is parsed.
WorkbookReading RunWorkbookDump(const std::vector<std::string>& argv, const Environment& extraEnv) {
  const ProcessResult result = RunProcess(argv, extraEnv);
  if (result.exitStatus != 0) {
    WorkbookReading book;
    book.error = result.err;
    return book;
  }
  return ParseWorkbookDump(result.out);
}

}  // namespace vorlane::test
