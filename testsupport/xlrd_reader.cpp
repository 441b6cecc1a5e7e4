// SPDX-License-Identifier: MIT
#include "testsupport/xlrd_reader.h"

#include "testsupport/child_process.h"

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

}  // namespace

// Puts the script after "-c" and `args` after the script, so Python sees `args` as sys.argv[1]
// onward. When the exit status is zero it returns standard output; otherwise it returns the error
// output and sets `ok` to false.
std::string RunPython(const std::string& script, const std::vector<std::string>& args, bool& ok) {
  std::vector<std::string> argv = {"/usr/bin/python3", "-c", script};
  argv.insert(argv.end(), args.begin(), args.end());
  ProcessResult result = RunProcess(argv);
  ok = result.exitStatus == 0;
  return ok ? result.out : result.err;
}

// The dump script gets `path` as its sys.argv[1]. It skips empty cells and looks up each cell's
// format string through the cell's xf entry. It writes non-text values as their repr, and
// RunWorkbookDump parses the resulting S and C lines.
WorkbookReading ReadWithXlrd(const std::string& path) {
  return RunWorkbookDump({"/usr/bin/python3", "-c", kDumpScript, path});
}

}  // namespace vorlane::test
