// SPDX-License-Identifier: MIT
#include "export/on_export_clicked.h"

#include <glib.h>

#include <algorithm>
#include <atomic>

#include "export/spreadsheet_model.h"

namespace vorlane {

namespace {

constexpr int kDataRowsPerSheet = kSheetRows - 1;  // under the title row

std::atomic<bool> exportRunning{false};

// Marks the export as running for as long as it lives; only the first of nested calls gets it.
class RunningMark {
 public:
  RunningMark() : acquired_(!exportRunning.exchange(true)) {}
  RunningMark(const RunningMark&) = delete;
  RunningMark& operator=(const RunningMark&) = delete;
  ~RunningMark() {
    if (acquired_) exportRunning = false;
  }
  bool Acquired() const { return acquired_; }

 private:
  bool acquired_;
};

// Each cell through its own single-cell range, the text format set before the value.
void WriteCell(ExcelWorkbook& workbook, const Text& address, const Text& value) {
  workbook.SetStartAddress(address);
  workbook.SetEndAddress(address);
  workbook.SetNumberFormatLocal(kTextNumberFormat);
  workbook.SetValue(value);
}

// Rows are only ever added at the top while the export runs, so row `index` of the list as it
// was at the start has moved down by the number of rows added since.
Text CellOfStartingRow(const ResultList& list, int index, int startingRowCount, int column) {
  const int rowCount = list.RowCount();
  const int row = index + std::max(0, rowCount - startingRowCount);
  if (row >= rowCount) return {};
  return list.CellText(row, column);
}

void WriteRows(const ResultList& list, ExcelWorkbook& workbook,
               const std::function<void()>& processPendingMessages) {
  const auto letWindowRun = [&] {
    if (processPendingMessages) processPendingMessages();
  };
  const int rowCount = std::max(0, list.RowCount());
  for (int i = 1; i <= rowCount; ++i) {
    const int sheetRow = (i - 1) % kDataRowsPerSheet + 2;
    const bool firstRowOfSheet = sheetRow == 2;
    // A full sheet goes on in a new one rather than dropping rows.
    if (i > 1 && firstRowOfSheet && !workbook.AddWorksheet()) return;
    letWindowRun();
    const int columnCount = std::clamp(list.ColumnCount(), 0, kSheetColumns);
    for (int j = 1; j <= columnCount; ++j) {
      letWindowRun();
      const Text letters = ColumnLetters(j);
      if (firstRowOfSheet) WriteCell(workbook, letters + "1", list.ColumnTitle(j - 1));
      WriteCell(workbook, letters + std::to_string(sheetRow),
                CellOfStartingRow(list, i - 1, rowCount, j - 1));
    }
  }
}

// GLib owns the strings it hands out; an absent one is left out.
void AddFolder(std::vector<std::string>& folders, const gchar* folder) {
  if (folder == nullptr || *folder == '\0') return;
  std::string path(folder);
  // "/home/u/" and "/home/u" are the same folder; the root stays "/".
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (std::find(folders.begin(), folders.end(), path) == folders.end()) folders.push_back(path);
}

// The user's own folders that can take an export the run directory cannot hold, in the order to
// try them: the documents folder as the desktop defines it (XDG user-dirs), the home folder, the
// temporary folder. Each once, none empty. GLib reads the desktop's settings and the environment
// once per process, as every program on the desktop does.
std::vector<std::string> UserFoldersForExport() {
  std::vector<std::string> folders;
  AddFolder(folders, g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS));
  AddFolder(folders, g_get_home_dir());
  AddFolder(folders, g_get_tmp_dir());
  return folders;
}

// Saves the workbook in the run directory, or where the run directory cannot hold it (an
// installed program's folder), in the first of the user's own folders that can. The path saved
// to; "" when none could take it. A file is replaced only by a complete new one, so where the
// save fails an old export stays as it was.
std::string SaveWhereTheUserFindsIt(ExcelWorkbook& workbook, const std::string& runDirectory) {
  if (!workbook.HasOwner()) return {};
  // An unknown run directory is no folder at all, and never the root.
  if (!runDirectory.empty() && workbook.SaveAs(ExportFilePath(runDirectory))) {
    return ExportFilePath(runDirectory);
  }
  for (const std::string& folder : UserFoldersForExport()) {
    const std::string path = ExportFilePath(folder);
    if (workbook.SaveAs(path)) return path;
  }
  return {};
}

void Export(const ResultList& list, ExcelProgram& excelProgram, ExcelWorkbook& excelWorkbook,
            const std::string& runDirectory, const std::function<void()>& processPendingMessages) {
  excelProgram.Start();
  excelWorkbook.NewWorkbook(excelProgram);
  excelWorkbook.SelectWorksheet(1);
  WriteRows(list, excelWorkbook, processPendingMessages);
  const std::string saved = SaveWhereTheUserFindsIt(excelWorkbook, runDirectory);
  excelProgram.SetVisible(true);
  // Only the file just written is shown: an older one under the same name would pass stale
  // rows off as this export.
  if (!saved.empty()) excelWorkbook.Open(saved);
}

}  // namespace

std::string ExportFilePath(const std::string& runDirectory) {
  return runDirectory + "/" + kExportFileName;
}

void OnExportClicked(ResultList& resultList, ExcelProgram& excelProgram,
                     ExcelWorkbook& excelWorkbook, const std::string& runDirectory,
                     const std::function<void()>& processPendingMessages) {
  // Message processing between cells lets a second click through while this export holds the
  // components; that click must not restart the export under its feet.
  const RunningMark running;
  if (!running.Acquired()) return;
  try {
    Export(resultList, excelProgram, excelWorkbook, runDirectory, processPendingMessages);
  } catch (...) {
    // Nothing is reported; the window goes on.
  }
}

}  // namespace vorlane
