// SPDX-License-Identifier: MIT
// Exporting 65,535 contacts through the export's components, cell by cell, into the .xls writer
// (with a message turn that finds nothing to do) beside libxlsxwriter writing the same cells with
// the "@" format.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/export_contacts.h"
#include "common/result_list.h"
#include "encoding/code_page.h"
#include "export/on_export_clicked.h"
#include "testsupport/temporary_folder.h"

namespace vorlane {
namespace {

using bench::Contact;
using bench::Contacts;

// The window's list as the export reads it, holding GBK texts as the window does.
class BenchResultList : public ResultList {
 public:
  BenchResultList() : titles_{"", Utf8ToAnsi("联系人"), Utf8ToAnsi("联系方式")} {
    for (const Contact& contact : Contacts()) {
      const Text name = Utf8ToAnsi(contact.nameUtf8);
      rows_.push_back({name, name, contact.phone});
    }
  }
  int InsertRow(int) override { return -1; }
  void SetCellText(int, int, const Text&) override {}
  int RowCount() const override { return static_cast<int>(rows_.size()); }
  int ColumnCount() const override { return 3; }
  Text ColumnTitle(int column) const override { return titles_[column]; }
  Text CellText(int row, int column) const override { return rows_[row][column]; }

 private:
  std::vector<Text> titles_;
  std::vector<std::vector<Text>> rows_;
};

bench::ExportTimes times;

void BM_ExportToXls(benchmark::State& state) {
  BenchResultList list;
  const test::TemporaryFolder dir("vorlane-bench");
  long messageTurns = 0;
  // A message turn that finds nothing to do, at no cost: the export and the writer alone.
  const std::function<void()> processPendingMessages = [&messageTurns] {
    benchmark::DoNotOptimize(++messageTurns);
  };
  bench::TimedPerIteration(state, times.exportMs, [&] {
    for (auto _ : state) {
      ExcelProgram program;
      program.SetDesktopOpener([](const std::string&) { return true; });
      ExcelWorkbook workbook;
      OnExportClicked(list, program, workbook, dir.Path(), processPendingMessages);
    }
  });
  state.counters["bytes"] =
      static_cast<double>(std::filesystem::file_size(ExportFilePath(dir.Path())));
  state.counters["cells"] = bench::ExportedCells();
}

void BM_LibxlsxwriterNormal(benchmark::State& state) {
  const test::TemporaryFolder dir("vorlane-bench");
  bench::WriteContactsWithXlsxwriter(state, dir.Path(), false);
}

BENCHMARK(BM_ExportToXls)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibxlsxwriterNormal)->Unit(benchmark::kMillisecond)->UseRealTime();
// Last: libxlsxwriter's constant_memory mode, and the export held to it.
const bool kGoalRegistered = bench::RegisterConstantMemoryBaselineAndGoal("BM_ExportToXls", times);

}  // namespace
}  // namespace vorlane

BENCHMARK_MAIN();
