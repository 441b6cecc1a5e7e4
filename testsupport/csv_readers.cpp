// SPDX-License-Identifier: MIT
#include "testsupport/csv_readers.h"

#include <filesystem>
#include <sstream>
#include <string_view>

#include "testsupport/temporary_folder.h"
#include "testsupport/whole_file.h"

namespace vorlane::test {

CsvReading ReadWithLibreOffice(const std::string& workbookPath) {
  // Each conversion runs with a fresh, empty home folder of its own, passed as HOME, and writes
  // into a folder of its own.
  const TemporaryFolder home;
  const TemporaryFolder out;
  // Comma-separated, double-quoted, UTF-8 (76), starting at the first line.
  CsvReading reading;
  reading.process = RunProcess(
      {"libreoffice", "--headless", "--norestore", "--convert-to",
       "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir", out.Path(), workbookPath},
      {{"HOME", home.Path()}});
  // LibreOffice names its output after the workbook's stem inside the out folder:
  // "/data/cars.xlsx" is read back from out/cars.csv.
  const std::string stem = std::filesystem::path(workbookPath).stem().string();
  reading.csv = ReadWholeFile(out.File(stem + ".csv"));
  return reading;
}

CsvReading ReadWithSsconvert(const std::string& workbookPath) {
  const TemporaryFolder home;
  const TemporaryFolder out;
  // ssconvert is given the output path itself, so a fixed name is used and no stem is needed.
  const std::string csvPath = out.File("cells.csv");
  CsvReading reading;
  reading.process = RunProcess({"ssconvert", workbookPath, csvPath}, {{"HOME", home.Path()}});
  reading.csv = ReadWholeFile(csvPath);
  return reading;
}

CsvSheetsReading ReadSheetsWithLibreOffice(const std::string& workbookPath) {
  const TemporaryFolder home;
  const TemporaryFolder out;
  // As above, and the last option, -1, writes each sheet into a file of its own; LibreOffice
  // names each file as it writes it: "Writing sheet NAME -> PATH".
  CsvSheetsReading reading;
  reading.process = RunProcess({"libreoffice", "--headless", "--norestore", "--convert-to",
                                "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,"
                                "false,false,-1",
                                "--outdir", out.Path(), workbookPath},
                               {{"HOME", home.Path()}});
  // Reads LibreOffice's standard output line by line. A line counts only if it starts with
  // "Writing sheet " and holds " -> ". The path after the first arrow is read, so "Writing sheet
  // Sheet1 -> /o/a-Sheet1.csv" reads "/o/a-Sheet1.csv". The sheets keep the order of these lines.
  std::istringstream lines(reading.process.out);
  std::string line;
  constexpr std::string_view kArrow = " -> ";
  while (std::getline(lines, line)) {
    const std::size_t arrow = line.find(kArrow);
    if (line.rfind("Writing sheet ", 0) != 0 || arrow == std::string::npos) continue;
    reading.sheets.push_back(ReadWholeFile(line.substr(arrow + kArrow.size())));
  }
  return reading;
}

CsvSheetsReading ReadSheetsWithSsconvert(const std::string& workbookPath) {
  const TemporaryFolder home;
  const TemporaryFolder out;
  CsvSheetsReading reading;
  // -S: one file per sheet, %n the sheet's number from 0.
  reading.process = RunProcess({"ssconvert", "-S", workbookPath, out.File("sheet_%n.csv")},
                               {{"HOME", home.Path()}});
  // Reads sheet_0.csv, sheet_1.csv and so on, stopping at the first number with no file.
  for (int n = 0; std::filesystem::exists(out.File("sheet_" + std::to_string(n) + ".csv")); ++n) {
    reading.sheets.push_back(ReadWholeFile(out.File("sheet_" + std::to_string(n) + ".csv")));
  }
  return reading;
}

std::string SsconvertComplaints(const std::string& errorOutput) {
  std::istringstream lines(errorOutput);
  std::string line;
  std::string complaints;
  while (std::getline(lines, line)) {
    // Blank lines and lines about unknown font widths are dropped. Every kept line gets its own
    // "\n", even when the input's last line had none.
    if (line.empty() || line.find("unknown widths for font") != std::string::npos) continue;
    complaints += line + "\n";
  }
  return complaints;
}

std::vector<std::vector<std::string>> ParseCsv(const std::string& csv) {
  // Starts with one empty row so that rows.back() is always valid.
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    if (quoted) {
      // Inside quotes, a doubled quote is one literal quote, so "a""b" gives a"b. A line feed or
      // comma inside quotes stays in the field.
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
  // After a final line feed, the last row is empty and removed: "a,b\n" and "a,b" both give
  // [["a","b"]], and empty text gives no rows.
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

}  // namespace vorlane::test
