// SPDX-License-Identifier: MIT
#pragma once

// The export benchmarks' common ground: 65,535 made-up contacts (a Chinese name twice and an
// 11-digit number per row), libxlsxwriter writing the same cells, with the "@" format, as the
// baseline, and the goal that holds an export to that baseline.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/goal_report.h"
#include "testsupport/temporary_folder.h"

namespace vorlane::bench {

// One sheet full: 65,535 data rows under the title row.
inline constexpr int kContactRows = 65535;

struct Contact {
  std::string nameUtf8;
  std::string phone;
};

// A few thousand different names, every number different.
inline const std::vector<Contact>& Contacts() {
  static const std::vector<Contact> contacts = [] {
    const std::vector<std::string> surnames = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄",
                                               "周", "吴", "徐", "孙", "马", "朱", "胡", "郭"};
    const std::vector<std::string> given = {"伟", "芳",   "娜", "敏", "静", "丽",  "强", "磊",
                                            "军", "洋",   "勇", "艳", "杰", "娟",  "涛", "明",
                                            "超", "秀英", "霞", "平", "刚", "桂英"};
    std::vector<Contact> made;
    made.reserve(kContactRows);
    for (int i = 0; i < kContactRows; ++i) {
      std::string name = surnames[i % surnames.size()] + given[(i / 16) % given.size()];
      if (i % 3 == 0) name += given[(i / 7) % given.size()];
      made.push_back({name, "13" + std::to_string(100000000 + (i * 7919) % 900000000)});
    }
    return made;
  }();
  return contacts;
}

// The cells of every export: the title row, then per contact the name twice and the number.
inline double ExportedCells() { return 3.0 * (kContactRows + 1); }

// Wall milliseconds per export of each benchmark that ran, for the goal reported at the end: the
// export at most as long as libxlsxwriter's constant_memory mode writing the same cells.
struct ExportTimes {
  std::optional<double> exportMs;
  std::optional<double> constantMemoryMs;
};

// Times the loop that `run` makes of `state` and keeps its wall milliseconds per iteration in
// `into` (none when it was skipped).
template <typename Run>
void TimedPerIteration(benchmark::State& state, std::optional<double>& into, Run run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  into.reset();
  if (!state.error_occurred() && state.iterations() > 0) {
    into = spent.count() / static_cast<double>(state.iterations());
  }
}

// libxlsxwriter writing the title row and every contact, each cell a string with the "@" format,
// into `directory`/contacts.xlsx; `constantMemory` picks its streaming mode.
inline void WriteContactsWithXlsxwriter(benchmark::State& state, const std::string& directory,
                                        bool constantMemory) {
  const std::string path = directory + "/contacts.xlsx";
  const std::vector<Contact>& contacts = Contacts();
  for (auto _ : state) {
    lxw_workbook_options options = {};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    options.tmpdir = const_cast<char*>(directory.c_str());
    lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* text = workbook_add_format(workbook);
    format_set_num_format(text, "@");
    worksheet_write_string(sheet, 0, 0, "", text);
    worksheet_write_string(sheet, 0, 1, "联系人", text);
    worksheet_write_string(sheet, 0, 2, "联系方式", text);
    for (int r = 0; r < kContactRows; ++r) {
      const Contact& contact = contacts[static_cast<std::size_t>(r)];
      worksheet_write_string(sheet, r + 1, 0, contact.nameUtf8.c_str(), text);
      worksheet_write_string(sheet, r + 1, 1, contact.nameUtf8.c_str(), text);
      worksheet_write_string(sheet, r + 1, 2, contact.phone.c_str(), text);
    }
    if (workbook_close(workbook) != LXW_NO_ERROR) state.SkipWithError("libxlsxwriter failed");
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  state.counters["cells"] = ExportedCells();
}

// Registers, after the benchmarks its file registered before it: libxlsxwriter's constant_memory
// mode writing the same cells, then, run last, the goal that holds `exportBenchmark` (whose
// milliseconds per export go into `times.exportMs`) to at most that mode's time. Returns true, to
// be called in a namespace-scope initializer after those benchmarks.
inline bool RegisterConstantMemoryBaselineAndGoal(const char* exportBenchmark, ExportTimes& times) {
  benchmark::RegisterBenchmark("BM_LibxlsxwriterConstantMemory",
                               [&times](benchmark::State& state) {
                                 const test::TemporaryFolder dir("vorlane-bench");
                                 TimedPerIteration(state, times.constantMemoryMs, [&] {
                                   WriteContactsWithXlsxwriter(state, dir.Path(), true);
                                 });
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(
      "BM_ExportGoal",
      [exportBenchmark, &times](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(times);
        if (!times.exportMs && !times.constantMemoryMs) return;  // filtered
        ReportGoal(RatioAtMost(exportBenchmark, times.exportMs, "BM_LibxlsxwriterConstantMemory",
                               times.constantMemoryMs, "ms per export of 65,535 rows", 1.0));
      })
      ->Iterations(1)
      ->Repetitions(1);
  return true;
}

}  // namespace vorlane::bench
