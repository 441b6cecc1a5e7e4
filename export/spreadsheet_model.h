// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_types.h"

// The spreadsheet object model the export drives in place of a running Excel: the application,
// its Workbooks collection, a workbook, its Sheets collection, a worksheet and a range of cells,
// with the cells a worksheet keeps and the A1 addresses that name them.

namespace vorlane {

// Shows a saved workbook to the user; false when nothing could be started. The window gives the
// desktop's own opener; tests put a recorder here so that no spreadsheet program is launched.
using DesktopOpener = std::function<bool(const std::string& path)>;

// The largest worksheet of an Excel 97-2003 workbook.
inline constexpr int kSheetRows = 65536;
inline constexpr int kSheetColumns = 256;

// A cell's place on a sheet, both counted from 0.
struct CellPosition {
  int row = 0;
  int column = 0;
};

// The lower-case column name of column `column` (counted from 1): "a" to "z", then "aa", "ab"
// and so on. "" for a column below 1.
Text ColumnLetters(int column);

// Reads an A1 address ("c7", "C7", "$C$7") that lies on the sheet; nothing for anything else.
std::optional<CellPosition> ParseCellAddress(std::string_view address);

// One cell as the workbook keeps it: a text value (cells hold only strings here) and whether its
// number format is "@" (text).
struct SheetCell {
  Text value;
  bool hasValue = false;
  bool textFormat = false;

  bool IsUsed() const { return hasValue || textFormat; }
};

// The cells of one worksheet, row by row, and the sheet's name.
class WorksheetCells {
 public:
  explicit WorksheetCells(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }

  // The cell at `row` and `column` (counted from 0, within the sheet), made when first touched.
  SheetCell& At(int row, int column);
  // The cell if it has been touched, else nullptr.
  const SheetCell* Find(int row, int column) const;

  // Rows from the first; a row holds cells from column 0 up to its last touched one.
  const std::vector<std::vector<SheetCell>>& Rows() const { return rows_; }

 private:
  std::string name_;
  std::vector<std::vector<SheetCell>> rows_;
};

using SheetList = std::vector<std::shared_ptr<WorksheetCells>>;

class SpreadsheetSheets;
class SpreadsheetWorkbook;

// Whatever hands out a Sheets collection: the application (the sheets of its active workbook)
// or a workbook (its own).
class SheetsOwner {
 public:
  virtual ~SheetsOwner() = default;
  // Null when there are no sheets to hand out.
  virtual std::shared_ptr<SpreadsheetSheets> Sheets() = 0;
};

// The two local number formats a range knows: text, and the format that shows a value as it is.
inline constexpr char kTextNumberFormat[] = "@";
inline constexpr char kGeneralNumberFormat[] = "General";

// A rectangle of cells on one worksheet, between two corners given in any order.
class SpreadsheetRange {
 public:
  SpreadsheetRange(std::shared_ptr<WorksheetCells> cells, CellPosition corner1,
                   CellPosition corner2);

  // Sets the local number format of every cell of the range: "@" (text) or "General". False,
  // with nothing changed, for a format this workbook does not know.
  bool SetNumberFormatLocal(const Text& format);
  // The number format of the range's first cell.
  Text NumberFormatLocal() const;

  // Gives every cell of the range the string `value`.
  bool SetValue(const Text& value);
  // The value of the range's first cell ("" when it has none).
  Text Value() const;

  CellPosition First() const { return first_; }
  CellPosition Last() const { return last_; }

 private:
  template <typename Change>
  void ForEachCell(Change change);

  std::shared_ptr<WorksheetCells> cells_;
  CellPosition first_;
  CellPosition last_;
};

// One worksheet of a workbook. It keeps its workbook alive, as an automation reference would.
class SpreadsheetWorksheet {
 public:
  SpreadsheetWorksheet(std::shared_ptr<SpreadsheetWorkbook> workbook,
                       std::shared_ptr<WorksheetCells> cells);

  const std::string& Name() const { return cells_->Name(); }

  // The cells between two A1 corner addresses; null when either is not a cell of the sheet.
  std::shared_ptr<SpreadsheetRange> Range(const Text& corner1, const Text& corner2) const;

  // Saves the workbook the sheet belongs to under `path` (a file name in the file system's own
  // encoding). False when it could not be saved.
  bool SaveAs(const std::string& path) const;

 private:
  std::shared_ptr<SpreadsheetWorkbook> workbook_;
  std::shared_ptr<WorksheetCells> cells_;
};

// The Sheets collection of one workbook.
class SpreadsheetSheets {
 public:
  explicit SpreadsheetSheets(std::shared_ptr<SpreadsheetWorkbook> workbook);

  int Count() const;
  // Sheet `number`, counted from 1; null when there is no such sheet.
  std::shared_ptr<SpreadsheetWorksheet> Item(int number) const;
  // A new empty worksheet after the last one.
  std::shared_ptr<SpreadsheetWorksheet> Add();

 private:
  std::shared_ptr<SpreadsheetWorkbook> workbook_;
};

// One workbook of the application: its worksheets, and the file it was saved to or opened from.
class SpreadsheetWorkbook : public SheetsOwner,
                            public std::enable_shared_from_this<SpreadsheetWorkbook> {
 public:
  // A new workbook with one empty worksheet, "Sheet1".
  static std::shared_ptr<SpreadsheetWorkbook> CreateNew();
  // A workbook opened from `path`. Its file is shown to the user by the desktop's spreadsheet
  // program; its cells are not read into this model, so it has no sheets here and cannot be
  // saved again.
  static std::shared_ptr<SpreadsheetWorkbook> CreateOpened(std::string path);

  std::shared_ptr<SpreadsheetSheets> Sheets() override;

  // Writes the workbook as an Excel 97-2003 file to `path`, replacing any file there only once
  // the new one is complete. On success the workbook belongs to that file from now on.
  bool SaveAs(const std::string& path);

  // The file the workbook was saved to or opened from; "" before that.
  const std::string& Path() const { return path_; }

  bool IsShown() const { return shown_; }
  void MarkShown() { shown_ = true; }

  const SheetList& SheetCells() const { return sheets_; }
  // Adds an empty worksheet after the last one; null for a workbook whose cells were not read.
  std::shared_ptr<WorksheetCells> AppendSheet();

 private:
  SpreadsheetWorkbook(bool cellsLoaded, std::string path);

  SheetList sheets_;
  std::string path_;
  bool cellsLoaded_;
  bool shown_ = false;
};

// What the application object and its Workbooks collection share: the open workbooks, the
// active one, whether the application is visible, and how a workbook is shown.
struct ApplicationState {
  std::vector<std::shared_ptr<SpreadsheetWorkbook>> workbooks;
  std::shared_ptr<SpreadsheetWorkbook> activeWorkbook;
  bool visible = false;
  DesktopOpener opener;

  // A visible application shows each workbook that lives in a file, once, in the desktop's
  // spreadsheet program. A workbook never saved has nothing to show.
  void ShowIfVisible(SpreadsheetWorkbook& workbook);
};

// The application's Workbooks collection.
class SpreadsheetWorkbooks {
 public:
  explicit SpreadsheetWorkbooks(std::shared_ptr<ApplicationState> state);

  int Count() const;
  // A new workbook with one empty sheet; it becomes the active workbook.
  std::shared_ptr<SpreadsheetWorkbook> Add();
  // Opens the workbook file `path` and makes it the active workbook; when that file is already
  // open, the workbook already open. Shown at once when the application is visible. Null when
  // the file cannot be read.
  std::shared_ptr<SpreadsheetWorkbook> Open(const std::string& path);

 private:
  std::shared_ptr<SpreadsheetWorkbook> FindOpen(const std::string& path) const;

  std::shared_ptr<ApplicationState> state_;
};

// The spreadsheet application object: what the export drives in place of a running Excel.
// Starts invisible; made visible, it shows its saved workbooks through `opener`.
class SpreadsheetApplication : public SheetsOwner,
                               public std::enable_shared_from_this<SpreadsheetApplication> {
 public:
  static std::shared_ptr<SpreadsheetApplication> Create(DesktopOpener opener);

  std::shared_ptr<SpreadsheetWorkbooks> Workbooks();
  // The application object itself, as its Application property gives it.
  std::shared_ptr<SpreadsheetApplication> Application();
  // The sheets of the active workbook; null when there is none.
  std::shared_ptr<SpreadsheetSheets> Sheets() override;

  void SetVisible(bool visible);
  bool Visible() const { return state_->visible; }

 private:
  explicit SpreadsheetApplication(DesktopOpener opener);

  std::shared_ptr<ApplicationState> state_;
};

}  // namespace vorlane
