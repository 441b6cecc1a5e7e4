// SPDX-License-Identifier: MIT
#include "export/excel_components.h"

#include <filesystem>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testsupport/temporary_folder.h"
#include "testsupport/whole_file.h"
#include "testsupport/xlrd_reader.h"

namespace vorlane {
namespace {

using ::testing::ElementsAre;
using vorlane::test::ReadWithXlrd;
using vorlane::test::TemporaryFolder;
using vorlane::test::WriteWholeFile;

// Column numbers here start at 1, so 0 gives no letters. Column 26 is "z", 27 rolls over to "aa",
// and 256 is "iv". The letters come out lowercase.
TEST(CellAddressTest, ColumnLettersRunFromAToIv) {
  const struct {
    int column;
    const char* letters;
  } cases[] = {{0, ""}, {1, "a"}, {3, "c"}, {26, "z"}, {27, "aa"}, {52, "az"}, {256, "iv"}};
  for (const auto& c : cases) EXPECT_EQ(ColumnLetters(c.column), c.letters) << c.column;
}

// Letters may be either case and may carry $ signs. The result is 0-based, so "C7" gives row 6,
// column 2. Only columns a to iv and rows 1 to 65536 pass. A leading zero, row 0, a missing part,
// a trailing space, digits before letters, or '{' just past 'z' is rejected.
TEST(CellAddressTest, ParsesAddressesOnTheSheetOnly) {
  const struct {
    const char* address;
    bool valid;
    int row;
    int column;
  } cases[] = {
      {"a1", true, 0, 0},     {"C7", true, 6, 2},
      {"$b$11", true, 10, 1}, {"iv65536", true, 65535, 255},
      {"iw1", false, 0, 0},   {"a65537", false, 0, 0},
      {"a0", false, 0, 0},    {"a01", false, 0, 0},
      {"1a", false, 0, 0},    {"a", false, 0, 0},
      {"", false, 0, 0},      {"{1", false, 0, 0},
      {"a1 ", false, 0, 0},   {"aaaaaaaaaaaa1", false, 0, 0},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseCellAddress(c.address);
    ASSERT_EQ(parsed.has_value(), c.valid) << c.address;
    if (!parsed) continue;
    EXPECT_EQ(parsed->row, c.row) << c.address;
    EXPECT_EQ(parsed->column, c.column) << c.address;
  }
}

// The components keep their references to themselves; a test sees what they did through the
// object model, as the desktop's spreadsheet program would see the workbook.
class ComponentsTest : public ::testing::Test {
 protected:
  // Every path the program hands to the desktop is recorded, and nothing is launched. The tests
  // can then check which files were shown and how many times.
  void SetUp() override {
    program_.SetDesktopOpener([this](const std::string& path) {
      opened_.push_back(path);
      return true;
    });
  }

  // Writes one text cell. Both corners name the same address, and then come the "@" format and the
  // value. SetValue needs the range that SetEndAddress takes.
  void WriteCell(const Text& address, const Text& value) {
    workbook_.SetStartAddress(address);
    workbook_.SetEndAddress(address);
    workbook_.SetNumberFormatLocal("@");
    workbook_.SetValue(value);
  }

  // The sheets of the application's active workbook.
  std::shared_ptr<SpreadsheetSheets> ActiveSheets() const {
    return program_.Application()->Sheets();
  }

  // Cell `address` of sheet `number` of the active workbook.
  std::shared_ptr<SpreadsheetRange> Cell(const char* address, int number = 1) const {
    // Sheets are numbered from 1. With both corners the same, Range gives a single cell, or null
    // when the address is not on the sheet.
    return ActiveSheets()->Item(number)->Range(address, address);
  }

  TemporaryFolder dir_;
  ExcelProgram program_;
  ExcelWorkbook workbook_;
  std::vector<std::string> opened_;
};

// Before Start there is no application. Each step fails or has no effect: no owner is taken, no
// file is written, and the opener is never called, even after SetVisible(true).
TEST_F(ComponentsTest, WithoutAnApplicationEveryStepDoesNothing) {
  EXPECT_FALSE(workbook_.NewWorkbook(program_));
  EXPECT_FALSE(workbook_.SelectWorksheet(1));
  EXPECT_FALSE(workbook_.AddWorksheet());
  workbook_.SetStartAddress("a1");
  EXPECT_FALSE(workbook_.SetEndAddress("a1"));
  EXPECT_FALSE(workbook_.SetNumberFormatLocal("@"));
  EXPECT_FALSE(workbook_.SetValue("x"));
  EXPECT_FALSE(workbook_.SaveAs(dir_.File("book.xls")));
  program_.SetVisible(true);
  EXPECT_FALSE(workbook_.Open(dir_.File("book.xls")));

  EXPECT_FALSE(workbook_.HasOwner());
  EXPECT_FALSE(std::filesystem::exists(dir_.File("book.xls")));
  EXPECT_TRUE(opened_.empty());
}

// A new workbook is hidden and has exactly one sheet, "Sheet1". SelectWorksheet accepts only the
// number of a sheet that exists, so 2 fails here.
TEST_F(ComponentsTest, NewWorkbookTakesTheApplicationAsOwnerAndSheetOneAsWorksheet) {
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(workbook_.NewWorkbook(program_));
  EXPECT_TRUE(workbook_.HasOwner());
  ASSERT_EQ(ActiveSheets()->Count(), 1);
  EXPECT_EQ(ActiveSheets()->Item(1)->Name(), "Sheet1");
  WriteCell("a1", "x");
  EXPECT_EQ(Cell("a1")->Value(), "x");
  EXPECT_FALSE(program_.Application()->Visible());
  EXPECT_FALSE(workbook_.SelectWorksheet(2));
  EXPECT_TRUE(workbook_.SelectWorksheet(1));
}

// SetStartAddress alone takes no range, so SetValue fails until SetEndAddress succeeds. Under "@"
// the digits come back exactly as written. A format the workbook does not know is refused and
// leaves "@" in place.
TEST_F(ComponentsTest, RangeIsTakenWhenTheEndAddressIsSet) {
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(workbook_.NewWorkbook(program_));
  workbook_.SetStartAddress("b2");
  EXPECT_FALSE(workbook_.SetValue("no range yet"));
  ASSERT_TRUE(workbook_.SetEndAddress("b2"));
  EXPECT_TRUE(workbook_.SetNumberFormatLocal("@"));
  EXPECT_TRUE(workbook_.SetValue("13800138000"));
  EXPECT_EQ(Cell("b2")->Value(), "13800138000");
  EXPECT_EQ(Cell("b2")->NumberFormatLocal(), "@");
  // A format the workbook does not know is refused and changes nothing.
  EXPECT_FALSE(workbook_.SetNumberFormatLocal("0.00"));
  EXPECT_EQ(Cell("b2")->NumberFormatLocal(), "@");
}

// Each bad address makes SetEndAddress fail but keeps c3 as the range. SetValue therefore still
// succeeds and overwrites c3 with the bad text itself, including the empty string.
TEST_F(ComponentsTest, RejectedAddressKeepsThePreviousRange) {
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(workbook_.NewWorkbook(program_));
  workbook_.SetStartAddress("c3");
  ASSERT_TRUE(workbook_.SetEndAddress("c3"));
  for (const char* bad : {"{1", "a0", "iw1", "a65537", ""}) {
    workbook_.SetStartAddress(bad);
    EXPECT_FALSE(workbook_.SetEndAddress(bad)) << bad;
    ASSERT_TRUE(workbook_.SetValue(bad)) << bad;
    EXPECT_EQ(Cell("c3")->Value(), bad);
  }
}

// Saving while hidden shows nothing. SetVisible(true) shows the saved path once. Opening the same
// path then reuses the workbook already open, so nothing is shown again, the count stays 1, and
// the range still points at a1.
TEST_F(ComponentsTest, ShowingAndOpeningShowTheSavedWorkbookOnce) {
  const std::string path = dir_.File("book.xls");
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(workbook_.NewWorkbook(program_));
  WriteCell("a1", "x");
  workbook_.SaveAs(path);
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(opened_.empty());  // still invisible

  program_.SetVisible(true);
  EXPECT_THAT(opened_, ElementsAre(path));
  ASSERT_TRUE(workbook_.Open(path));
  EXPECT_THAT(opened_, ElementsAre(path));
  // The workbook already open is the one opened; worksheet and range stay.
  EXPECT_EQ(program_.Application()->Workbooks()->Count(), 1);
  ASSERT_TRUE(workbook_.SetValue("y"));
  EXPECT_EQ(Cell("a1")->Value(), "y");
}

// Opening another existing file while hidden shows nothing until SetVisible(true), and then shows
// it once. That file's cells are never read, so it gives no sheets to select or add to.
TEST_F(ComponentsTest, OpeningAnotherFileShowsItOnceVisible) {
  const std::string other = dir_.File("other.xls");
  WriteWholeFile(other, "a workbook from elsewhere");
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(workbook_.NewWorkbook(program_));

  ASSERT_TRUE(workbook_.Open(other));
  EXPECT_TRUE(opened_.empty());
  program_.SetVisible(true);
  EXPECT_THAT(opened_, ElementsAre(other));
  // Its cells were never read, so the sheets taken from it are none, and none can be added.
  EXPECT_FALSE(workbook_.SelectWorksheet(1));
  EXPECT_FALSE(workbook_.AddWorksheet());
}

// Opening a missing file or a directory fails and changes nothing. The owner and Sheet1 stay, a
// sheet can still be added, and nothing is shown.
TEST_F(ComponentsTest, FailedOpenKeepsOwnerAndSheets) {
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(workbook_.NewWorkbook(program_));
  program_.SetVisible(true);
  EXPECT_FALSE(workbook_.Open(dir_.File("missing.xls")));
  EXPECT_FALSE(workbook_.Open(dir_.Path()));  // a directory is no workbook
  EXPECT_TRUE(workbook_.HasOwner());
  EXPECT_TRUE(workbook_.SelectWorksheet(1));
  ASSERT_TRUE(workbook_.AddWorksheet());
  EXPECT_EQ(ActiveSheets()->Count(), 2);
  EXPECT_TRUE(opened_.empty());
}

// The added sheet becomes sheet 2 and takes the writes that follow. xlrd counts rows and columns
// from 0, so b3 reads back as row 2, column 1.
TEST_F(ComponentsTest, AddedWorksheetsAreSavedInOrder) {
  const std::string path = dir_.File("book.xls");
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(workbook_.NewWorkbook(program_));
  WriteCell("a1", "first");
  ASSERT_TRUE(workbook_.AddWorksheet());
  ASSERT_EQ(ActiveSheets()->Count(), 2);
  EXPECT_EQ(ActiveSheets()->Item(2)->Name(), "Sheet2");
  WriteCell("b3", "second");
  EXPECT_EQ(Cell("b3", 2)->Value(), "second");
  workbook_.SaveAs(path);

  const auto book = ReadWithXlrd(path);
  ASSERT_TRUE(book.ok) << book.error;
  ASSERT_EQ(book.sheets.size(), 2u);
  ASSERT_EQ(book.sheets[0].cells.size(), 1u);
  EXPECT_EQ(book.sheets[0].cells[0].value, "first");
  ASSERT_EQ(book.sheets[1].cells.size(), 1u);
  EXPECT_EQ(book.sheets[1].cells[0].row, 2);
  EXPECT_EQ(book.sheets[1].cells[0].column, 1);
  EXPECT_EQ(book.sheets[1].cells[0].value, "second");
}

// A second Start makes a new, hidden application. The first application keeps the visibility it
// was given.
TEST_F(ComponentsTest, StartingAgainLeavesTheEarlierApplicationAsItWas) {
  ASSERT_TRUE(program_.Start());
  const auto first = program_.Application();
  first->SetVisible(true);
  ASSERT_TRUE(program_.Start());
  EXPECT_NE(program_.Application(), first);
  EXPECT_TRUE(first->Visible());
  EXPECT_FALSE(program_.Application()->Visible());
}

}  // namespace
}  // namespace vorlane
