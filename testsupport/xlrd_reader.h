// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace vorlane::test {

// A workbook as python3-xlrd (Debian's, with formatting_info) reads it; texts in UTF-8.
struct XlrdCell {
  int row = 0;
  int column = 0;
  int type = 0;  // xlrd's cell type: 1 text, 2 number, 6 blank, ...
  std::string format;
  std::string value;
};

struct XlrdSheet {
  std::string name;
  int rows = 0;
  int columns = 0;
  std::vector<XlrdCell> cells;  // the non-empty ones, row by row

  const XlrdCell* At(int row, int column) const;
};

struct XlrdBook {
  bool ok = false;
  std::string error;  // xlrd's complaint when it could not read the file
  std::vector<XlrdSheet> sheets;
};

XlrdBook ReadWithXlrd(const std::string& path);

// Runs Debian's python3 on `script` with `args`; what it prints, or "" and `ok` false.
std::string RunPython(const std::string& script, const std::vector<std::string>& args, bool& ok);

}  // namespace vorlane::test
