// SPDX-License-Identifier: MIT
#include "export/on_export_clicked.h"

#include <filesystem>
#include <sstream>

#include "export/tests/test_result_list.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testsupport/child_process.h"
#include "testsupport/csv_readers.h"
#include "testsupport/gbk_reference.h"
#include "testsupport/temporary_folder.h"
#include "testsupport/whole_file.h"
#include "testsupport/xlrd_reader.h"

namespace vorlane {
namespace {

using ::testing::ElementsAre;
using vorlane::ProgramExists;
using vorlane::test::CsvReading;
using vorlane::test::Gbk;
using vorlane::test::ParseCsv;
using vorlane::test::ReadSheet;
using vorlane::test::ReadWithLibreOffice;
using vorlane::test::ReadWithSsconvert;
using vorlane::test::ReadWithXlrd;
using vorlane::test::SsconvertComplaints;
using vorlane::test::TemporaryFolder;
using vorlane::test::TestResultList;
using vorlane::test::WorkbookReading;
using vorlane::test::WriteWholeFile;

// xlrd's cell type code for a text cell. Every exported cell must carry it, so numbers such as
// "01088886666" keep their leading zero.
constexpr int kXlrdText = 1;

// A seller as the tests write it, in UTF-8. Gbk() converts it when it goes into the list, and the
// sheet readers' values are compared against these UTF-8 strings.
struct Contact {
  std::string name;
  std::string phone;
};

// Made-up sellers; the numbers include eleven digits and a leading zero.
const std::vector<Contact> kContacts = {
    {"张伟", "13800138000"},  {"王芳", "01088886666"}, {"李娜", "15912345678"},
    {"赵磊", "0571-8765432"}, {"刘洋", "18600001111"}, {"陈静", "13098765432"},
    {"杨帆 Yang", "0000"},    {"黄丽", "17712340000"}, {"周杰", "13511112222"},
    {"吴敏", "010-12345678"},
};

// Spreads xlrd's sparse cell list into a dense rows × columns grid. A position with no cell stays
// an empty string, so a missing cell and an empty text cell compare the same.
std::vector<std::vector<std::string>> SheetCells(const ReadSheet& sheet) {
  std::vector<std::vector<std::string>> table(static_cast<std::size_t>(sheet.rows),
                                              std::vector<std::string>(sheet.columns));
  for (const auto& cell : sheet.cells) table[cell.row][cell.column] = cell.value;
  return table;
}

// Each test gets its own temporary folder, an empty list, and a fresh program and workbook. The
// desktop opener is replaced, so nothing is launched.
class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_.SetDesktopOpener([this](const std::string& path) {
      opened_.push_back(path);
      return true;
    });
  }

  // processPendingMessages plays the window's message pump during the export. Tests pass a
  // callback that adds rows or clicks again while the export runs; the default does nothing.
  void Export(const std::function<void()>& processPendingMessages = [] {}) {
    OnExportClicked(list_, program_, workbook_, dir_.Path(), processPendingMessages);
  }

  // Writing and reading both go through ExportFilePath, so every export in a test lands on the
  // same file in dir_.
  std::string FilePath() const { return ExportFilePath(dir_.Path()); }

  // List row 1 (the top) is the newest: kContacts in reverse order of arrival.
  void AddContactsNewestFirst() {
    // Each contact is inserted at row 0 and pushes the earlier ones down. After the loop,
    // kContacts.back() is at the top and kContacts[0] is at the bottom.
    for (const Contact& contact : kContacts)
      list_.AddContactAtTop(Gbk(contact.name), Gbk(contact.phone));
  }

  TemporaryFolder dir_;
  TestResultList list_;
  ExcelProgram program_;
  ExcelWorkbook workbook_;
  std::vector<std::string> opened_;
};

// The sheet must hold the title row and then the list rows in list order, with every cell stored
// as text in the "@" format.
TEST_F(ExportTest, WritesTitlesThenListRowsAsTextCells) {
  AddContactsNewestFirst();
  Export();

  const WorkbookReading book = ReadWithXlrd(FilePath());
  ASSERT_TRUE(book.ok) << book.error;
  ASSERT_EQ(book.sheets.size(), 1u);
  const ReadSheet& sheet = book.sheets[0];
  EXPECT_EQ(sheet.name, "Sheet1");
  // 11 rows are the title row plus the 10 contacts.
  ASSERT_EQ(sheet.rows, 11);
  ASSERT_EQ(sheet.columns, 3);
  // 33 = 11 rows × 3 columns. Even the empty title of column A is written as a cell.
  ASSERT_EQ(sheet.cells.size(), 33u);
  for (const auto& cell : sheet.cells) {
    EXPECT_EQ(cell.type, kXlrdText) << "row " << cell.row << " column " << cell.column;
    EXPECT_EQ(cell.format, "@") << "row " << cell.row << " column " << cell.column;
  }
  const auto table = SheetCells(sheet);
  EXPECT_THAT(table[0], ElementsAre("", "联系人", "联系方式"));
  for (std::size_t listRow = 1; listRow <= kContacts.size(); ++listRow) {
    // Sheet row listRow mirrors list row listRow. Because contacts went in at the top, listRow 1
    // is kContacts[9], "吴敏".
    const Contact& contact = kContacts[kContacts.size() - listRow];
    EXPECT_THAT(table[listRow], ElementsAre(contact.name, contact.name, contact.phone))
        << "list row " << listRow;
  }
  // The tenth list row is sheet row 11 ("a11"), the oldest contact.
  EXPECT_THAT(table[10], ElementsAre("张伟", "张伟", "13800138000"));
  // Exactly one opener call, with the exported file's path.
  EXPECT_THAT(opened_, ElementsAre(FilePath()));
}

// With no list rows even the title row is left out, yet the file is still written, opened and
// shown.
TEST_F(ExportTest, EmptyListStillSavesShowsAndOpensAnEmptyWorkbook) {
  Export();

  const WorkbookReading book = ReadWithXlrd(FilePath());
  ASSERT_TRUE(book.ok) << book.error;
  ASSERT_EQ(book.sheets.size(), 1u);
  EXPECT_EQ(book.sheets[0].rows, 0);
  EXPECT_TRUE(book.sheets[0].cells.empty());
  EXPECT_THAT(opened_, ElementsAre(FilePath()));
  // The application must still be reachable after the export, and visible.
  ASSERT_NE(program_.Application(), nullptr);
  EXPECT_TRUE(program_.Application()->Visible());
}

// A non-workbook file already sits at the export path. The export must replace it, not fail or
// write beside it.
TEST_F(ExportTest, ReplacesTheOldFileAndStartsANewApplicationEachTime) {
  WriteWholeFile(FilePath(), "an old export");
  AddContactsNewestFirst();
  Export();
  // Kept to show that the second export created a different application object.
  const auto firstApplication = program_.Application();
  list_.AddContactAtTop(Gbk("孙悦"), Gbk("13344445555"));
  Export();

  EXPECT_NE(program_.Application(), firstApplication);
  EXPECT_THAT(opened_, ElementsAre(FilePath(), FilePath()));
  const WorkbookReading book = ReadWithXlrd(FilePath());
  ASSERT_TRUE(book.ok) << book.error;
  ASSERT_EQ(book.sheets.size(), 1u);
  // 12 rows are the title row, the 10 contacts and the new row. The new row sits at sheet row 1
  // because it was added at the top.
  ASSERT_EQ(book.sheets[0].rows, 12);
  EXPECT_THAT(SheetCells(book.sheets[0])[1], ElementsAre("孙悦", "孙悦", "13344445555"));
  // Only the export file is left in the folder: no temporary or backup file remains beside it.
  EXPECT_THAT(dir_.EntryNames(), ElementsAre(kExportFileName));
}

TEST_F(ExportTest, RowsAddedWhileExportingAreLeftOutAndTheOthersStayExact) {
  AddContactsNewestFirst();
  int calls = 0;
  // Every third pump call inserts a row at index 0. If the export read rows by their current
  // index, this would shift every remaining row down by one.
  Export([&] {
    // A worker's row arrives at the top every few messages.
    if (++calls % 3 == 0) list_.AddContactAtTop(Gbk("新来的卖家"), std::to_string(calls));
  });

  // Confirms that rows really arrived during the export, so the sheet's 11 rows show they were
  // left out.
  ASSERT_GT(list_.RowCount(), static_cast<int>(kContacts.size()));
  const WorkbookReading book = ReadWithXlrd(FilePath());
  ASSERT_TRUE(book.ok) << book.error;
  ASSERT_EQ(book.sheets.size(), 1u);
  ASSERT_EQ(book.sheets[0].rows, 11);
  const auto table = SheetCells(book.sheets[0]);
  for (std::size_t listRow = 1; listRow <= kContacts.size(); ++listRow) {
    const Contact& contact = kContacts[kContacts.size() - listRow];
    EXPECT_THAT(table[listRow], ElementsAre(contact.name, contact.name, contact.phone))
        << "list row " << listRow;
  }
}

TEST_F(ExportTest, ClickWhileExportingDoesNothing) {
  AddContactsNewestFirst();
  int calls = 0;
  // The first three pump calls click export again from inside the running export. calls keeps
  // counting the pump calls that follow.
  Export([&] {
    // The window's message processing delivers further clicks on the export button.
    if (calls++ < 3) Export();
  });

  // The window had its turn before each of the 10 rows and each of their 30 cells.
  EXPECT_EQ(calls, 10 + 30);
  // A nested click that exported would have added a second opened path.
  EXPECT_THAT(opened_, ElementsAre(FilePath()));
  const WorkbookReading book = ReadWithXlrd(FilePath());
  ASSERT_TRUE(book.ok) << book.error;
  ASSERT_EQ(book.sheets.size(), 1u);
  ASSERT_EQ(book.sheets[0].rows, 11);
  EXPECT_THAT(SheetCells(book.sheets[0])[10], ElementsAre("张伟", "张伟", "13800138000"));

  // Once it has finished, the next click exports again.
  Export();
  // A second opened path shows the busy state was cleared when the first export returned.
  EXPECT_EQ(opened_.size(), 2u);
}

TEST_F(ExportTest, ListLongerThanASheetGoesOnInTheNextSheetUnderItsOwnTitles) {
  constexpr int kRowsPerSheet = 65535;
  // kRows is 65538. The first sheet takes 65535 list rows under its titles, and the second takes
  // the last 3.
  constexpr int kRows = kRowsPerSheet + 3;
  // seller(7) is "卖家7", so each row's position in the list can be checked.
  const auto seller = [](int i) {
    std::string name = "卖家";
    return name.append(std::to_string(i));
  };
  // phone(1) is "13000000001". The base is a long long because an 11-digit value does not fit in
  // an int.
  const auto phone = [](int i) { return std::to_string(13000000000LL + i); };
  // AppendRow builds the list top to bottom, so list row i holds seller(i).
  for (int i = 1; i <= kRows; ++i) list_.AppendRow({Gbk(seller(i)), Gbk(seller(i)), phone(i)});
  Export();

  const WorkbookReading book = ReadWithXlrd(FilePath());
  ASSERT_TRUE(book.ok) << book.error;
  ASSERT_EQ(book.sheets.size(), 2u);
  const ReadSheet& first = book.sheets[0];
  const ReadSheet& second = book.sheets[1];
  EXPECT_EQ(second.name, "Sheet2");
  ASSERT_EQ(first.rows, kRowsPerSheet + 1);
  ASSERT_EQ(second.rows, 1 + 3);
  // Each list row plus one title row per sheet, three cells each: 3 × (65538 + 2) = 196620.
  ASSERT_EQ(first.cells.size() + second.cells.size(), 3u * (kRows + 2));

  // Every list row once, in order, across both sheets.
  std::vector<std::vector<std::string>> rows;
  // Each sheet's titles are checked and dropped. The data rows of both sheets are joined for
  // comparison against list order.
  for (const ReadSheet* sheet : {&first, &second}) {
    auto table = SheetCells(*sheet);
    EXPECT_THAT(table[0], ElementsAre("", "联系人", "联系方式"));
    rows.insert(rows.end(), table.begin() + 1, table.end());
  }
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows));
  for (int i = 1; i <= kRows; ++i) {
    ASSERT_THAT(rows[i - 1], ElementsAre(seller(i), seller(i), phone(i))) << "list row " << i;
  }
}

// The cells an outside program should read back, in UTF-8: the title row, then the contacts newest
// first, which is kContacts from the back.
std::vector<std::vector<std::string>> ExpectedCsvCells() {
  std::vector<std::vector<std::string>> rows = {{"", "联系人", "联系方式"}};
  // i-- > 0 tests before decrementing, so i runs from size−1 down to 0 without the unsigned index
  // wrapping in the test.
  for (std::size_t i = kContacts.size(); i-- > 0;) {
    rows.push_back({kContacts[i].name, kContacts[i].name, kContacts[i].phone});
  }
  return rows;
}

TEST_F(ExportTest, LibreOfficeReadsTheSameCells) {
  // The test is skipped, not failed, where the program is not on PATH.
  if (!ProgramExists("libreoffice")) GTEST_SKIP() << "libreoffice is not installed";
  AddContactsNewestFirst();
  Export();

  const CsvReading reading = ReadWithLibreOffice(FilePath());
  ASSERT_EQ(reading.process.exitStatus, 0) << reading.process.err;
  // An empty CSV after a zero exit status also counts as failure; both output streams are printed.
  ASSERT_FALSE(reading.csv.empty()) << reading.process.out << reading.process.err;
  EXPECT_EQ(ParseCsv(reading.csv), ExpectedCsvCells());
}

TEST_F(ExportTest, GnumericReadsTheSameCellsWithoutComplaint) {
  if (!ProgramExists("ssconvert")) GTEST_SKIP() << "gnumeric's ssconvert is not installed";
  AddContactsNewestFirst();
  Export();

  const CsvReading reading = ReadWithSsconvert(FilePath());
  ASSERT_EQ(reading.process.exitStatus, 0) << reading.process.err;
  // Any complaint on stderr fails the test, even when the cells are right.
  EXPECT_EQ(SsconvertComplaints(reading.process.err), "");
  EXPECT_EQ(ParseCsv(reading.csv), ExpectedCsvCells());
}

}  // namespace
}  // namespace vorlane
