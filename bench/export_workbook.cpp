// SPDX-License-Identifier: MIT
// Exporting 65,535 contacts (a Chinese name twice and an 11-digit number per row): the program's
// whole export path beside libxlsxwriter writing the same cells with the "@" format.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <string>
#include <vector>

#include "encoding/code_page.h"
#include "export/on_export_clicked.h"
#include "common/result_list.h"
#include "tools/test_server/temporary_folder.h"

namespace vorlane {
namespace {

constexpr int kRows = 65535;

struct Row {
  std::string nameUtf8;
  std::string phone;
};

// Made-up sellers: a few thousand different names, every number different.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = [] {
    const std::vector<std::string> surnames = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄",
                                               "周", "吴", "徐", "孙", "马", "朱", "胡", "郭"};
    const std::vector<std::string> given = {"伟", "芳",   "娜", "敏", "静", "丽",  "强", "磊",
                                            "军", "洋",   "勇", "艳", "杰", "娟",  "涛", "明",
                                            "超", "秀英", "霞", "平", "刚", "桂英"};
    std::vector<Row> made;
    made.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
      std::string name = surnames[i % surnames.size()] + given[(i / 16) % given.size()];
      if (i % 3 == 0) name += given[(i / 7) % given.size()];
      made.push_back({name, "13" + std::to_string(100000000 + (i * 7919) % 900000000)});
    }
    return made;
  }();
  return rows;
}

// The window's list as the export reads it, holding GBK texts as the window does.
class BenchResultList : public ResultList {
 public:
  BenchResultList() : titles_{"", Utf8ToAnsi("联系人"), Utf8ToAnsi("联系方式")} {
    for (const Row& row : Rows()) {
      const Text name = Utf8ToAnsi(row.nameUtf8);
      rows_.push_back({name, name, row.phone});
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

void BM_ExportToXls(benchmark::State& state) {
  BenchResultList list;
  const test::TemporaryFolder dir("vorlane-bench");
  long messageTurns = 0;
  // What the window's message processing costs when no message is waiting.
  const std::function<void()> processPendingMessages = [&messageTurns] {
    benchmark::DoNotOptimize(++messageTurns);
  };
  for (auto _ : state) {
    ExcelProgram program;
    program.SetDesktopOpener([](const std::string&) { return true; });
    ExcelWorkbook workbook;
    OnExportClicked(list, program, workbook, dir.Path(), processPendingMessages);
  }
  state.counters["bytes"] =
      static_cast<double>(std::filesystem::file_size(ExportFilePath(dir.Path())));
  state.counters["cells"] = 3.0 * (kRows + 1);
}

void WriteWithXlsxwriter(benchmark::State& state, bool constantMemory) {
  const test::TemporaryFolder dir("vorlane-bench");
  const std::string path = dir.Path() + "/contacts.xlsx";
  const std::vector<Row>& rows = Rows();
  for (auto _ : state) {
    lxw_workbook_options options = {};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    options.tmpdir = const_cast<char*>(dir.Path().c_str());
    lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* text = workbook_add_format(workbook);
    format_set_num_format(text, "@");
    worksheet_write_string(sheet, 0, 0, "", text);
    worksheet_write_string(sheet, 0, 1, "联系人", text);
    worksheet_write_string(sheet, 0, 2, "联系方式", text);
    for (int r = 0; r < kRows; ++r) {
      const Row& row = rows[r];
      worksheet_write_string(sheet, r + 1, 0, row.nameUtf8.c_str(), text);
      worksheet_write_string(sheet, r + 1, 1, row.nameUtf8.c_str(), text);
      worksheet_write_string(sheet, r + 1, 2, row.phone.c_str(), text);
    }
    if (workbook_close(workbook) != LXW_NO_ERROR) state.SkipWithError("libxlsxwriter failed");
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  state.counters["cells"] = 3.0 * (kRows + 1);
}

void BM_LibxlsxwriterNormal(benchmark::State& state) { WriteWithXlsxwriter(state, false); }
void BM_LibxlsxwriterConstantMemory(benchmark::State& state) { WriteWithXlsxwriter(state, true); }

BENCHMARK(BM_ExportToXls)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibxlsxwriterNormal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibxlsxwriterConstantMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vorlane

BENCHMARK_MAIN();
