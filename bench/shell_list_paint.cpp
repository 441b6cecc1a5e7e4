// SPDX-License-Identifier: MIT
// One frame of the result list, painted offscreen (CPU time per frame), with a screenful of rows
// whose contact names run from a few characters to 200,000: the list's own model and view beside a
// QTableWidget showing the same names (which lays out every character of a cell).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableWidget>
#include <memory>

#include "shell/internal/result_list_model.h"
#include "shell/internal/result_list_view.h"

namespace {

constexpr int kRows = 20;                   // more than the list shows at once
const vorlane::Text kGbkWang = "\xCD\xF5";  // 王

vorlane::Text GbkName(int characters) {
  vorlane::Text name;
  name.reserve(2 * std::size_t(characters));
  for (int i = 0; i < characters; ++i) name += kGbkWang;
  return name;
}

template <typename Widget>
void PaintFrames(benchmark::State& state, Widget& widget, QWidget& viewport) {
  widget.resize(320, 272);
  widget.show();
  QCoreApplication::processEvents();
  for (auto _ : state) viewport.repaint();
}

void BM_ResultListPaint(benchmark::State& state) {
  vorlane::ResultListModel model;
  const vorlane::Text name = GbkName(int(state.range(0)));
  for (int row = 0; row < kRows; ++row) {
    model.InsertRowAtTop({name, name, "13800138000"});
  }
  model.CatchUpView();
  vorlane::ResultListView view(&model);
  PaintFrames(state, view, *view.viewport());
}
BENCHMARK(BM_ResultListPaint)
    ->Arg(5)
    ->Arg(40)
    ->Arg(256)
    ->Arg(200'000)
    ->Unit(benchmark::kMicrosecond);

// Baseline: a QTableWidget holding the same rows.
void BM_QTableWidgetPaint(benchmark::State& state) {
  const QString name(int(state.range(0)), QChar(0x738B));  // 王
  QTableWidget table(kRows, 3);
  for (int row = 0; row < kRows; ++row) {
    table.setItem(row, 0, new QTableWidgetItem(name));
    table.setItem(row, 1, new QTableWidgetItem(name));
    table.setItem(row, 2, new QTableWidgetItem(QStringLiteral("13800138000")));
  }
  PaintFrames(state, table, *table.viewport());
}
BENCHMARK(BM_QTableWidgetPaint)
    ->Arg(5)
    ->Arg(40)
    ->Arg(256)
    ->Arg(20'000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
