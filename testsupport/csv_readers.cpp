// SPDX-License-Identifier: MIT
#include "testsupport/csv_readers.h"

#include <filesystem>

#include "testsupport/temporary_folder.h"
#include "testsupport/whole_file.h"

namespace vorlane::test {

CsvReading ReadWithLibreOffice(const std::string& workbookPath) {
  const TemporaryFolder home;
  const TemporaryFolder out;
  // Comma-separated, double-quoted, UTF-8 (76), starting at the first line.
  CsvReading reading;
  reading.process = RunProcess(
      {"libreoffice", "--headless", "--norestore", "--convert-to",
       "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir", out.Path(), workbookPath},
      {{"HOME", home.Path()}});
  const std::string stem = std::filesystem::path(workbookPath).stem().string();
  reading.csv = ReadWholeFile(out.File(stem + ".csv"));
  return reading;
}

CsvReading ReadWithSsconvert(const std::string& workbookPath) {
  const TemporaryFolder home;
  const TemporaryFolder out;
  const std::string csvPath = out.File("cells.csv");
  CsvReading reading;
  reading.process = RunProcess({"ssconvert", workbookPath, csvPath}, {{"HOME", home.Path()}});
  reading.csv = ReadWholeFile(csvPath);
  return reading;
}

std::vector<std::vector<std::string>> ParseCsv(const std::string& csv) {
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    if (quoted) {
      if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(field);
      field.clear();
    } else if (c == '\n') {
      rows.back().push_back(field);
      field.clear();
      rows.emplace_back();
    } else if (c != '\r') {
      field += c;
    }
  }
  // A last line without its line feed keeps its last field.
  if (!field.empty() || !rows.back().empty()) rows.back().push_back(field);
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

}  // namespace vorlane::test
