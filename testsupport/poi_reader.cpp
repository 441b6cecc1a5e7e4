// SPDX-License-Identifier: MIT
#include "testsupport/poi_reader.h"

#include <filesystem>

#include "testsupport/child_process.h"

namespace vorlane::test {

namespace {

// POI and the jars its HSSF reader needs, as Debian installs them.
constexpr char kClassPath[] =
    "/usr/share/java/poi.jar:/usr/share/java/commons-collections4.jar:"
    "/usr/share/java/commons-math3.jar:/usr/share/java/commons-codec.jar";

}  // namespace

WorkbookReading ReadWithPoi(const std::string& path) {
  WorkbookReading book;
  if (!std::filesystem::exists("/usr/share/java/poi.jar") || !ProgramExists("java")) {
    book.error = "Apache POI is not installed: scripts/install-deps.sh installs it";
    return book;
  }
  // The reader runs from its source file, which the JRE compiles on the way. Java reads file names
  // in the locale's encoding, which without one (a bare CI machine) is ASCII: the workbook's
  // Chinese name would name no file. A UTF-8 locale, which every Debian system has, reads it.
  return RunWorkbookDump(
      {"java", "-cp", kClassPath, VORLANE_TESTSUPPORT_DIR "/PoiWorkbookDump.java", path},
      {{"LC_ALL", "C.UTF-8"}});
}

}  // namespace vorlane::test
