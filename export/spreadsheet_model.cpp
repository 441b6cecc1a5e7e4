// SPDX-License-Identifier: MIT
#include "export/spreadsheet_model.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "export/internal/byte_sink.h"
#include "export/internal/xls_writer.h"

namespace vorlane {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Lower-cases an ASCII letter with bit 0x20, so 'c' and 'C' both give 3.
int LetterValue(char c) { return (c | 0x20) - 'a' + 1; }

// Drops one leading '$', the absolute mark in "$C$7".
void SkipDollar(std::string_view& text) {
  if (!text.empty() && text.front() == '$') text.remove_prefix(1);
}

}  // namespace

// Base 26 with digits 1 to 26: 28 gives 'b', then column 1 gives 'a', reversed to "ab"; 26 gives
// "z".
Text ColumnLetters(int column) {
  Text letters;
  while (column > 0) {
    const int digit = (column - 1) % 26;
    letters.push_back(static_cast<char>('a' + digit));
    column = (column - 1) / 26;
  }
  std::reverse(letters.begin(), letters.end());
  return letters;
}

// "$C$7" gives column 3 and row 7, returned as {6, 2}.
std::optional<CellPosition> ParseCellAddress(std::string_view address) {
  SkipDollar(address);
  int column = 0;
  std::size_t letters = 0;
  while (letters < address.size() && IsLetter(address[letters])) {
    column = column * 26 + LetterValue(address[letters]);
    // Checked per letter so the int cannot overflow; "IW" reaches 257 and is refused.
    if (column > kSheetColumns) return std::nullopt;
    ++letters;
  }
  if (letters == 0) return std::nullopt;
  address.remove_prefix(letters);
  SkipDollar(address);
  // Refuses a missing row and a leading zero ("a0", "a07"), so row ends at least 1.
  if (address.empty() || address.front() == '0') return std::nullopt;
  int row = 0;
  for (char c : address) {
    if (!IsDigit(c)) return std::nullopt;
    row = row * 10 + (c - '0');
    // 65536 is the last row taken; "a65537" is refused.
    if (row > kSheetRows) return std::nullopt;
  }
  return CellPosition{row - 1, column - 1};
}

// Row and column must not be negative. Grows the row list and the row up to the cell; a reference
// returned is invalidated when a later At grows the same row.
SheetCell& WorksheetCells::At(int row, int column) {
  const auto r = static_cast<std::size_t>(row);
  const auto c = static_cast<std::size_t>(column);
  if (rows_.size() <= r) rows_.resize(r + 1);
  std::vector<SheetCell>& cells = rows_[r];
  if (cells.size() <= c) cells.resize(c + 1);
  return cells[c];
}

// Unlike At it creates nothing, so reading leaves the rows unchanged.
const SheetCell* WorksheetCells::Find(int row, int column) const {
  if (row < 0 || column < 0) return nullptr;
  const auto r = static_cast<std::size_t>(row);
  const auto c = static_cast<std::size_t>(column);
  if (r >= rows_.size() || c >= rows_[r].size()) return nullptr;
  return &rows_[r][c];
}

// Corners (5, 1) and (2, 3) give first (2, 1) and last (5, 3).
SpreadsheetRange::SpreadsheetRange(std::shared_ptr<WorksheetCells> cells, CellPosition corner1,
                                   CellPosition corner2)
    : cells_(std::move(cells)),
      first_{std::min(corner1.row, corner2.row), std::min(corner1.column, corner2.column)},
      last_{std::max(corner1.row, corner2.row), std::max(corner1.column, corner2.column)} {}

// Row by row, creating every cell reached; each reference is used before the next At.
template <typename Change>
void SpreadsheetRange::ForEachCell(Change change) {
  for (int row = first_.row; row <= last_.row; ++row) {
    for (int column = first_.column; column <= last_.column; ++column) {
      change(cells_->At(row, column));
    }
  }
}

bool SpreadsheetRange::SetNumberFormatLocal(const Text& format) {
  if (format != kTextNumberFormat && format != kGeneralNumberFormat) return false;
  const bool text = format == kTextNumberFormat;
  // "General" clears the text mark, but the cells stay created.
  ForEachCell([text](SheetCell& cell) { cell.textFormat = text; });
  return true;
}

Text SpreadsheetRange::NumberFormatLocal() const {
  // Only the first cell counts; an untouched one reads as "General".
  const SheetCell* cell = cells_->Find(first_.row, first_.column);
  return cell != nullptr && cell->textFormat ? kTextNumberFormat : kGeneralNumberFormat;
}

bool SpreadsheetRange::SetValue(const Text& value) {
  ForEachCell([&value](SheetCell& cell) {
    cell.value = value;
    cell.hasValue = true;
  });
  return true;
}

Text SpreadsheetRange::Value() const {
  const SheetCell* cell = cells_->Find(first_.row, first_.column);
  return cell != nullptr ? cell->value : Text();
}

SpreadsheetWorksheet::SpreadsheetWorksheet(std::shared_ptr<SpreadsheetWorkbook> workbook,
                                           std::shared_ptr<WorksheetCells> cells)
    : workbook_(std::move(workbook)), cells_(std::move(cells)) {}

// Range("b2", "a1") and Range("a1", "b2") name the same four cells.
std::shared_ptr<SpreadsheetRange> SpreadsheetWorksheet::Range(const Text& corner1,
                                                              const Text& corner2) const {
  const auto first = ParseCellAddress(corner1);
  const auto second = ParseCellAddress(corner2);
  if (!first || !second) return nullptr;
  return std::make_shared<SpreadsheetRange>(cells_, *first, *second);
}

// Saves every sheet of the workbook, not only this one.
bool SpreadsheetWorksheet::SaveAs(const std::string& path) const { return workbook_->SaveAs(path); }

SpreadsheetSheets::SpreadsheetSheets(std::shared_ptr<SpreadsheetWorkbook> workbook)
    : workbook_(std::move(workbook)) {}

int SpreadsheetSheets::Count() const { return static_cast<int>(workbook_->SheetCells().size()); }

// Each call makes a new worksheet object over the same shared cells.
std::shared_ptr<SpreadsheetWorksheet> SpreadsheetSheets::Item(int number) const {
  if (number < 1 || number > Count()) return nullptr;
  return std::make_shared<SpreadsheetWorksheet>(
      workbook_, workbook_->SheetCells()[static_cast<std::size_t>(number - 1)]);
}

std::shared_ptr<SpreadsheetWorksheet> SpreadsheetSheets::Add() {
  // Null for an opened workbook, whose AppendSheet refuses.
  auto cells = workbook_->AppendSheet();
  if (!cells) return nullptr;
  return std::make_shared<SpreadsheetWorksheet>(workbook_, std::move(cells));
}

SpreadsheetWorkbook::SpreadsheetWorkbook(bool cellsLoaded, std::string path)
    : path_(std::move(path)), cellsLoaded_(cellsLoaded) {}

std::shared_ptr<SpreadsheetWorkbook> SpreadsheetWorkbook::CreateNew() {
  // The constructor is private, so make_shared cannot be used; Sheets needs a shared_ptr owner for
  // shared_from_this.
  std::shared_ptr<SpreadsheetWorkbook> workbook(new SpreadsheetWorkbook(true, {}));
  workbook->AppendSheet();
  return workbook;
}

std::shared_ptr<SpreadsheetWorkbook> SpreadsheetWorkbook::CreateOpened(std::string path) {
  return std::shared_ptr<SpreadsheetWorkbook>(new SpreadsheetWorkbook(false, std::move(path)));
}

std::shared_ptr<SpreadsheetSheets> SpreadsheetWorkbook::Sheets() {
  return std::make_shared<SpreadsheetSheets>(shared_from_this());
}

std::shared_ptr<WorksheetCells> SpreadsheetWorkbook::AppendSheet() {
  if (!cellsLoaded_) return nullptr;
  // The second sheet added is named "Sheet2".
  auto cells = std::make_shared<WorksheetCells>("Sheet" + std::to_string(sheets_.size() + 1));
  sheets_.push_back(cells);
  return cells;
}

bool SpreadsheetWorkbook::SaveAs(const std::string& path) {
  // Saving a workbook whose cells were never read would replace its file with an empty one.
  if (!cellsLoaded_) return false;
  const bool saved = ReplaceFileAtomically(
      path, [this](ByteSink& sink) { return WriteXlsWorkbook(sink, sheets_); });
  // After a failed save Path() is unchanged; on success FindOpen and ShowIfVisible see the new
  // file. Saving shows nothing by itself.
  if (saved) path_ = path;
  return saved;
}

void ApplicationState::ShowIfVisible(SpreadsheetWorkbook& workbook) {
  // Returns for an invisible application, a workbook already shown, or one never saved.
  if (!visible || workbook.IsShown() || workbook.Path().empty()) return;
  // Marked before the opener runs, so an opener that fails or reopens this file still shows it
  // once.
  workbook.MarkShown();
  // Nobody is told when no program could be started.
  if (opener) opener(workbook.Path());
}

namespace {

// Device and inode name one file, so two spellings of a path, a symlink or a hard link compare
// equal.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

// The identity of a regular file that can be opened for reading.
std::optional<FileIdentity> ReadableFile(const std::string& path) {
  // fstat on the opened descriptor checks the very file that opened.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  // A directory that opened is refused here.
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  if (!regular) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat info {};
  // An empty path, as an unsaved workbook has, gives no identity, so it never matches.
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

}  // namespace

SpreadsheetWorkbooks::SpreadsheetWorkbooks(std::shared_ptr<ApplicationState> state)
    : state_(std::move(state)) {}

int SpreadsheetWorkbooks::Count() const { return static_cast<int>(state_->workbooks.size()); }

// No path yet, so it is not shown even when visible.
std::shared_ptr<SpreadsheetWorkbook> SpreadsheetWorkbooks::Add() {
  auto workbook = SpreadsheetWorkbook::CreateNew();
  state_->workbooks.push_back(workbook);
  state_->activeWorkbook = workbook;
  return workbook;
}

// Matches by file identity, not path text; a workbook whose file is gone is passed over.
std::shared_ptr<SpreadsheetWorkbook> SpreadsheetWorkbooks::FindOpen(const std::string& path) const {
  const auto wanted = IdentityOf(path);
  if (!wanted) return nullptr;
  for (const auto& workbook : state_->workbooks) {
    const auto identity = IdentityOf(workbook->Path());
    if (identity && identity->device == wanted->device && identity->inode == wanted->inode) {
      return workbook;
    }
  }
  return nullptr;
}

std::shared_ptr<SpreadsheetWorkbook> SpreadsheetWorkbooks::Open(const std::string& path) {
  // Refused before any state changes, so the active workbook stays.
  if (!ReadableFile(path)) return nullptr;
  // A file already here returns that workbook, cells and all, not a second entry.
  auto workbook = FindOpen(path);
  if (!workbook) {
    workbook = SpreadsheetWorkbook::CreateOpened(path);
    state_->workbooks.push_back(workbook);
  }
  state_->activeWorkbook = workbook;
  // Shown now if visible and not shown before, whether reused or new.
  state_->ShowIfVisible(*workbook);
  return workbook;
}

SpreadsheetApplication::SpreadsheetApplication(DesktopOpener opener)
    : state_(std::make_shared<ApplicationState>()) {
  state_->opener = std::move(opener);
}

std::shared_ptr<SpreadsheetApplication> SpreadsheetApplication::Create(DesktopOpener opener) {
  return std::shared_ptr<SpreadsheetApplication>(new SpreadsheetApplication(std::move(opener)));
}

// A new collection per call, all over one state.
std::shared_ptr<SpreadsheetWorkbooks> SpreadsheetApplication::Workbooks() {
  return std::make_shared<SpreadsheetWorkbooks>(state_);
}

std::shared_ptr<SpreadsheetApplication> SpreadsheetApplication::Application() {
  return shared_from_this();
}

std::shared_ptr<SpreadsheetSheets> SpreadsheetApplication::Sheets() {
  if (!state_->activeWorkbook) return nullptr;
  return state_->activeWorkbook->Sheets();
}

void SpreadsheetApplication::SetVisible(bool visible) {
  state_->visible = visible;
  // Hiding leaves shown marks set, so no workbook is shown twice.
  if (!visible) return;
  // Copied: showing must not be disturbed by an opener that opens further workbooks.
  const auto workbooks = state_->workbooks;
  for (const auto& workbook : workbooks) state_->ShowIfVisible(*workbook);
}

}  // namespace vorlane
