// SPDX-License-Identifier: MIT
// Rows inserted at the top of the result list, as the harvest adds them: the list's own model
// (alone and under its view) beside QTableWidget::insertRow(0), the widget's own way of doing it.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QTableWidget>
#include <memory>

#include "shell/internal/result_list_model.h"
#include "shell/internal/result_list_view.h"

namespace {

const vorlane::Text kName = "\xD5\xC5\xCF\xC8\xC9\xFA";  // 张先生
const vorlane::Text kPhone = "13800138000";

// Large blocks (the deque's map, Qt's lists) come from mmap and count apart.
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void AddRowAtTop(vorlane::ResultList& list) {
  list.InsertRow(0);
  list.SetCellText(0, 0, kName);
  list.SetCellText(0, 1, kName);
  list.SetCellText(0, 2, kPhone);
}

void AddRowAtTop(QTableWidget& table, const QString& name, const QString& phone) {
  table.insertRow(0);
  table.setItem(0, 0, new QTableWidgetItem(name));
  table.setItem(0, 1, new QTableWidgetItem(name));
  table.setItem(0, 2, new QTableWidgetItem(phone));
}

void ReportPerRow(benchmark::State& state, std::size_t rows, std::size_t heapBytes) {
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(rows));
  state.counters["s_per_row"] = benchmark::Counter(
      double(rows), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_row"] = double(heapBytes) / double(rows);
}

// Fills an empty list to `rows` rows; the time per row stays flat when each insert is O(1).
void BM_ResultListFill(benchmark::State& state) {
  const auto rows = std::size_t(state.range(0));
  std::size_t heapBytes = 0;
  for (auto _ : state) {
    const std::size_t before = HeapInUse();
    auto model = std::make_unique<vorlane::ResultListModel>();
    for (std::size_t i = 0; i < rows; ++i) AddRowAtTop(*model);
    heapBytes = HeapInUse() - before;
    state.PauseTiming();
    model.reset();
    state.ResumeTiming();
  }
  ReportPerRow(state, rows, heapBytes);
}
BENCHMARK(BM_ResultListFill)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

// The same with the list's view attached (not shown), as in the window.
void BM_ResultListWithViewFill(benchmark::State& state) {
  const auto rows = std::size_t(state.range(0));
  std::size_t heapBytes = 0;
  for (auto _ : state) {
    const std::size_t before = HeapInUse();
    auto model = std::make_unique<vorlane::ResultListModel>();
    auto view = std::make_unique<vorlane::ResultListView>(model.get());
    for (std::size_t i = 0; i < rows; ++i) AddRowAtTop(*model);
    heapBytes = HeapInUse() - before;
    state.PauseTiming();
    view.reset();
    model.reset();
    state.ResumeTiming();
  }
  ReportPerRow(state, rows, heapBytes);
}
BENCHMARK(BM_ResultListWithViewFill)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

// Baseline: QTableWidget filled the same way.
void BM_QTableWidgetFill(benchmark::State& state) {
  const auto rows = std::size_t(state.range(0));
  const QString name = QString::fromUtf8("张先生");
  const QString phone = QString::fromLatin1(kPhone.c_str());
  std::size_t heapBytes = 0;
  for (auto _ : state) {
    const std::size_t before = HeapInUse();
    auto table = std::make_unique<QTableWidget>(0, 3);
    for (std::size_t i = 0; i < rows; ++i) AddRowAtTop(*table, name, phone);
    heapBytes = HeapInUse() - before;
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  ReportPerRow(state, rows, heapBytes);
}
BENCHMARK(BM_QTableWidgetFill)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
