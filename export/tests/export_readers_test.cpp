// SPDX-License-Identifier: MIT
// Each export of a table of lists, read back by five independent readers: Apache POI's HSSF
// reader (strict about the order of the records), python3-xlrd, SheetJS, LibreOffice and
// gnumeric. Each must give back every cell of every sheet, in order; the three that report
// number formats must report "@" for each. One export per list, shared by the readers.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "export/on_export_clicked.h"
#include "export/tests/test_result_list.h"
#include "gtest/gtest.h"
#include "testsupport/csv_readers.h"
#include "testsupport/gbk_reference.h"
#include "testsupport/poi_reader.h"
#include "testsupport/sheetjs_reader.h"
#include "testsupport/temporary_folder.h"
#include "testsupport/xlrd_reader.h"

namespace vorlane {
namespace {

using vorlane::test::CsvSheetsReading;
using vorlane::test::Gbk;
using vorlane::test::kReadText;
using vorlane::test::ParseCsv;
using vorlane::test::ReadSheet;
using vorlane::test::TemporaryFolder;
using vorlane::test::TestResultList;
using vorlane::test::WorkbookReading;

// Texts in UTF-8, rows top to bottom.
using Grid = std::vector<std::vector<std::string>>;

constexpr std::size_t kDataRowsPerSheet = 65535;

// A sanitizer tree writes the same bytes as the normal tree, which has every reader read them.
#ifdef VORLANE_SANITIZER_TREE
constexpr bool kEveryReader = false;
#else
constexpr bool kEveryReader = true;
#endif

std::string Repeat(const std::string& unit, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += unit;
  return text;
}

// The sheets the export makes of a list: the titles, then up to 65,535 list rows, sheet after
// sheet. An empty list makes one empty sheet.
std::vector<Grid> ExpectedSheets(const Grid& rows) {
  std::vector<Grid> sheets;
  for (std::size_t first = 0; first < rows.size() || sheets.empty(); first += kDataRowsPerSheet) {
    Grid sheet;
    if (!rows.empty()) sheet.push_back({"", "联系人", "联系方式"});
    for (std::size_t r = first; r < std::min(rows.size(), first + kDataRowsPerSheet); ++r) {
      sheet.push_back(rows[r]);
    }
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

struct ListCase {
  std::string name;
  std::function<Grid()> rows;           // the list, top to bottom
  std::function<Grid()> expectedCells;  // the rows as the cells hold them, when not the same
};

Grid Contacts(std::size_t count) {
  Grid rows;
  rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = "卖家" + std::to_string(i);
    rows.push_back({name, name, std::to_string(13000000000LL + static_cast<long long>(i))});
  }
  return rows;
}

// Cells that have broken exports: long texts, characters outside ASCII and Latin-1, the
// characters CSV and quoting care about, numbers that must stay text, empty cells.
Grid AwkwardRows(bool asStored) {
  const std::string longName = Repeat("欧阳", 1000) + Repeat("x", 1000);  // 3,000 characters
  return {
      {longName, longName, "13800138000"},
      {"€ 欧元", "€ 欧元", "0571-8765432"},
      {"王\u3000芳", "王\u3000芳", "0001"},
      {"\"引号\", 逗号", "a,b", "\"\""},
      {"", "", ""},  // an advertisement without a contact
      {"长", Repeat("长", 32767), "x"},
      {"截", asStored ? Repeat("截", 32767) : Repeat("截", 40000), "0"},
  };
}

void PrintTo(const ListCase& listCase, std::ostream* out) { *out << listCase.name; }

const ListCase kCases[] = {
    {"EmptyList", [] { return Grid{}; }, nullptr},
    {"OneRow",
     [] {
       return Grid{{"张伟", "张伟", "13800138000"}};
     },
     nullptr},
    {"AwkwardCells", [] { return AwkwardRows(false); }, [] { return AwkwardRows(true); }},
    {"OneFullSheet", [] { return Contacts(kDataRowsPerSheet); }, nullptr},
    {"TwoSheets", [] { return Contacts(kDataRowsPerSheet + 1); }, nullptr},
};

// Compares a reader's cells with the expected ones, stopping at the first difference: a big
// sheet read wrong would otherwise report thousands of them.
void ExpectSameCells(const char* reader, const WorkbookReading& book,
                     const std::vector<Grid>& expected) {
  ASSERT_TRUE(book.ok) << reader << " could not read the workbook: " << book.error;
  ASSERT_EQ(book.sheets.size(), expected.size()) << reader;
  for (std::size_t s = 0; s < expected.size(); ++s) {
    const ReadSheet& sheet = book.sheets[s];
    EXPECT_EQ(sheet.name, "Sheet" + std::to_string(s + 1)) << reader;
    std::size_t next = 0;
    for (std::size_t r = 0; r < expected[s].size(); ++r) {
      for (std::size_t c = 0; c < expected[s][r].size(); ++c) {
        const std::string where = std::string(reader) + ", sheet " + std::to_string(s + 1) +
                                  ", row " + std::to_string(r) + ", column " + std::to_string(c);
        ASSERT_LT(next, sheet.cells.size()) << where << ": missing";
        const auto& cell = sheet.cells[next++];
        ASSERT_EQ(cell.row, static_cast<int>(r)) << where;
        ASSERT_EQ(cell.column, static_cast<int>(c)) << where;
        ASSERT_EQ(cell.type, kReadText) << where;
        ASSERT_EQ(cell.format, "@") << where;
        ASSERT_EQ(cell.value, expected[s][r][c]) << where;
      }
    }
    ASSERT_EQ(next, sheet.cells.size()) << reader << ": cells the export did not write";
  }
}

void ExpectSameCsv(const char* reader, const CsvSheetsReading& reading,
                   const std::vector<Grid>& expected) {
  ASSERT_EQ(reading.process.exitStatus, 0) << reader << ": " << reading.process.err;
  ASSERT_EQ(reading.sheets.size(), expected.size()) << reader << ": " << reading.process.out;
  for (std::size_t s = 0; s < expected.size(); ++s) {
    Grid cells = ParseCsv(reading.sheets[s]);
    // An empty sheet comes out as one empty line.
    if (cells == Grid{{""}}) cells.clear();
    ASSERT_EQ(cells.size(), expected[s].size()) << reader << ", sheet " << s + 1;
    for (std::size_t r = 0; r < cells.size(); ++r) {
      ASSERT_EQ(cells[r], expected[s][r]) << reader << ", sheet " << s + 1 << ", row " << r;
    }
  }
}

class ExportReadersTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ExportReadersTest, EveryReaderGivesBackEveryCellAsText) {
  const ListCase& listCase = GetParam();
  TestResultList list;
  for (const auto& row : listCase.rows()) list.AppendRow({Gbk(row[0]), Gbk(row[1]), Gbk(row[2])});
  const TemporaryFolder dir;
  ExcelProgram program;
  program.SetDesktopOpener([](const std::string&) { return true; });
  ExcelWorkbook workbook;
  OnExportClicked(list, program, workbook, dir.Path(), [] {});
  const std::string path = ExportFilePath(dir.Path());
  const std::vector<Grid> expected =
      ExpectedSheets(listCase.expectedCells ? listCase.expectedCells() : listCase.rows());

  ExpectSameCells("xlrd", test::ReadWithXlrd(path), expected);
  if (!kEveryReader) return;
  ExpectSameCells("Apache POI", test::ReadWithPoi(path), expected);
  ExpectSameCells("SheetJS", test::ReadWithSheetJs(path), expected);
  ExpectSameCsv("LibreOffice", test::ReadSheetsWithLibreOffice(path), expected);
  const CsvSheetsReading gnumeric = test::ReadSheetsWithSsconvert(path);
  EXPECT_EQ(test::SsconvertComplaints(gnumeric.process.err), "");
  ExpectSameCsv("gnumeric", gnumeric, expected);
}

INSTANTIATE_TEST_SUITE_P(Lists, ExportReadersTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace vorlane
