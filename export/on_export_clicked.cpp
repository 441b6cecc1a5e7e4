// SPDX-License-Identifier: MIT
#include "export/on_export_clicked.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "export/cell_address.h"

namespace vorlane {

namespace {

constexpr int kDataRowsPerSheet = kSheetRows - 1;  // under the title row
constexpr char kTextFormat[] = "@";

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
  workbook.SetNumberFormatLocal(kTextFormat);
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

void Export(const ResultList& list, ExcelProgram& excelProgram, ExcelWorkbook& excelWorkbook,
            const std::string& runDirectory, const std::function<void()>& processPendingMessages) {
  const std::string path = ExportFilePath(runDirectory);
  ::unlink(path.c_str());  // a file that stays changes nothing that follows
  excelProgram.Start();
  excelWorkbook.NewWorkbook(excelProgram);
  excelWorkbook.SelectWorksheet(1);
  WriteRows(list, excelWorkbook, processPendingMessages);
  excelWorkbook.SaveAs(path);
  excelProgram.SetVisible(true);
  excelWorkbook.Open(path);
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
