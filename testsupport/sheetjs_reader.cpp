// SPDX-License-Identifier: MIT
#include "testsupport/sheetjs_reader.h"

#include <filesystem>

#include "testsupport/child_process.h"

namespace vorlane::test {

namespace {
// The macro fixes the folder at build time; both the reader script and its installed packages are
// looked up under it.
constexpr char kReaderFolder[] = VORLANE_SHEETJS_DIR;
}  // namespace

WorkbookReading ReadWithSheetJs(const std::string& path) {
  WorkbookReading book;
  const std::string folder = kReaderFolder;
  // A missing tool becomes the reading's error instead of a result, so a test can tell a missing
  // reader from a refused workbook.
  if (!ProgramExists("node")) {
    book.error = "Node.js is not installed: scripts/install-deps.sh installs it";
    return book;
  }
  if (!std::filesystem::exists(folder + "/node_modules/xlsx/package.json")) {
    book.error = "SheetJS is not installed in " + folder +
                 ": building the tests installs it (vorlane_sheetjs)";
    return book;
  }
  return RunWorkbookDump({"node", folder + "/dump_workbook.js", path});
}

}  // namespace vorlane::test
