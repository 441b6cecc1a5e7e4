// SPDX-License-Identifier: MIT
#include "testsupport/xlrd_reader.h"

#include <sstream>

#include "common/child_process.h"

namespace vorlane::test {

namespace {

// Texts go out hex-encoded so that tabs, line breaks and empty strings cannot confuse the parse.
constexpr char kDumpScript[] = R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
lines = []
for sheet in book.sheets():
    lines.append("S\t%s\t%d\t%d" % (sheet.name.encode().hex(), sheet.nrows, sheet.ncols))
    for r in range(sheet.nrows):
        for c in range(sheet.row_len(r)):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            fmt = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
            value = cell.value if isinstance(cell.value, str) else repr(cell.value)
            lines.append("C\t%d\t%d\t%d\t%s\t%s" % (r, c, cell.ctype, fmt.encode().hex(),
                                                   value.encode().hex()))
sys.stdout.write("".join(line + "\n" for line in lines))
)";

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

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

const XlrdCell* XlrdSheet::At(int row, int column) const {
  for (const XlrdCell& cell : cells) {
    if (cell.row == row && cell.column == column) return &cell;
  }
  return nullptr;
}

std::string RunPython(const std::string& script, const std::vector<std::string>& args, bool& ok) {
  std::vector<std::string> argv = {"/usr/bin/python3", "-c", script};
  argv.insert(argv.end(), args.begin(), args.end());
  ProcessResult result = RunProcess(argv);
  ok = result.exitStatus == 0;
  return ok ? result.out : result.err;
}

XlrdBook ReadWithXlrd(const std::string& path) {
  XlrdBook book;
  bool ok = false;
  const std::string output = RunPython(kDumpScript, {path}, ok);
  if (!ok) {
    book.error = output;
    return book;
  }
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f[0] == "S" && f.size() == 4) {
      book.sheets.push_back({FromHex(f[1]), std::stoi(f[2]), std::stoi(f[3]), {}});
    } else if (f[0] == "C" && f.size() == 6 && !book.sheets.empty()) {
      book.sheets.back().cells.push_back(
          {std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), FromHex(f[4]), FromHex(f[5])});
    }
  }
  book.ok = true;
  return book;
}

}  // namespace vorlane::test
