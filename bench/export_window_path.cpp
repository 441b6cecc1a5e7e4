// SPDX-License-Identifier: MIT
// Exporting 65,535 contacts as the running program does: a click on the window's export button,
// the window's own list read cell by cell through the components into the .xls writer, the window
// processing its pending messages between cells. Beside it, libxlsxwriter's constant_memory mode
// writing the same cells with the "@" format. A second run has a worker handing rows over to the
// window during the export and reports how long each hand-over waited.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "bench/export_contacts.h"
#include "encoding/code_page.h"
#include "export/on_export_clicked.h"
#include "shell/main_window.h"
#include "tools/test_server/temporary_folder.h"

namespace vorlane {
namespace {

using Clock = std::chrono::steady_clock;

// The contacts as the harvest leaves them: each added at the top, so the last one is on top.
void FillWithContacts(ResultList& list) {
  for (const bench::Contact& contact : bench::Contacts()) {
    const Text name = Utf8ToAnsi(contact.nameUtf8);
    list.InsertRow(0);
    list.SetCellText(0, 0, name);
    list.SetCellText(0, 1, name);
    list.SetCellText(0, 2, contact.phone);
  }
}

// The window with its list filled and its export button wired as the program wires it, writing
// into a temporary run directory and showing nothing.
class ExportingWindow {
 public:
  ExportingWindow() {
    program_.SetDesktopOpener([](const std::string&) { return true; });
    FillWithContacts(window_.Results());
    ButtonHandlers handlers;
    handlers.onExport = [this] {
      OnExportClicked(window_.Results(), program_, workbook_, runDirectory_.Path(), [this] {
        ++messageTurns_;
        window_.ProcessPendingMessages();
      });
    };
    window_.SetButtonHandlers(std::move(handlers));
    window_.ShowCentred();
    QCoreApplication::processEvents();
    button_ = window_.findChild<QPushButton*>(QStringLiteral("按钮_导出数据"));
  }

  bool Ready() const { return button_ != nullptr && runDirectory_.Created(); }
  void ClickExport() { button_->click(); }
  MainWindow& Window() { return window_; }

  void ReportCounters(benchmark::State& state) const {
    const std::string path = ExportFilePath(runDirectory_.Path());
    std::error_code error;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path, error));
    state.counters["cells"] = bench::ExportedCells();
    state.counters["message_turns"] =
        benchmark::Counter(static_cast<double>(messageTurns_), benchmark::Counter::kAvgIterations);
  }

 private:
  MainWindow window_;
  Excel程序 program_;
  Excel工作簿 workbook_;
  const test::TemporaryFolder runDirectory_{"vorlane-bench"};
  QPushButton* button_ = nullptr;
  long messageTurns_ = 0;
};

void BM_ExportThroughWindow(benchmark::State& state) {
  ExportingWindow exporting;
  if (!exporting.Ready()) return state.SkipWithError("no export button or run directory");
  for (auto _ : state) exporting.ClickExport();
  exporting.ReportCounters(state);
}

// A worker hands a row over about every `pause`, as one that fetches pages would, and records
// how long the window kept it waiting.
class RowWorker {
 public:
  RowWorker(std::shared_ptr<RowHandOver> rows, std::chrono::microseconds pause)
      : rows_(std::move(rows)), pause_(pause), thread_([this] { Run(); }) {}
  ~RowWorker() { Stop(); }

  // Stops the worker; the window goes on handling its messages meanwhile, since the worker may
  // be waiting for its last row to go in.
  void Stop() {
    stop_ = true;
    while (!finished_) QCoreApplication::processEvents();
    if (thread_.joinable()) thread_.join();
  }
  const std::vector<double>& WaitsInMicroseconds() const { return waits_; }

 private:
  void Run() {
    const Text name = Utf8ToAnsi("新来的卖家");
    while (!stop_) {
      const auto start = Clock::now();
      rows_->AddRowAtTop(name, name, "13900000000");
      waits_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      std::this_thread::sleep_for(pause_);
    }
    finished_ = true;
  }

  std::shared_ptr<RowHandOver> rows_;
  std::chrono::microseconds pause_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  std::vector<double> waits_;
  std::thread thread_;
};

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  return values[index];
}

void BM_ExportThroughWindowWhileRowsArrive(benchmark::State& state) {
  ExportingWindow exporting;
  if (!exporting.Ready()) return state.SkipWithError("no export button or run directory");
  std::vector<double> waits;
  for (auto _ : state) {
    RowWorker worker(exporting.Window().RowHandOverForWorkers(), std::chrono::microseconds(200));
    exporting.ClickExport();
    state.PauseTiming();
    worker.Stop();
    const std::vector<double>& some = worker.WaitsInMicroseconds();
    waits.insert(waits.end(), some.begin(), some.end());
    state.ResumeTiming();
  }
  exporting.ReportCounters(state);
  state.counters["rows_handed_over"] =
      benchmark::Counter(static_cast<double>(waits.size()), benchmark::Counter::kAvgIterations);
  state.counters["wait_p50_us"] = Percentile(waits, 0.50);
  state.counters["wait_p99_us"] = Percentile(waits, 0.99);
  state.counters["wait_max_us"] = Percentile(waits, 1.0);
}

void BM_LibxlsxwriterConstantMemory(benchmark::State& state) {
  const test::TemporaryFolder dir("vorlane-bench");
  bench::WriteContactsWithXlsxwriter(state, dir.Path(), true);
}

BENCHMARK(BM_ExportThroughWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportThroughWindowWhileRowsArrive)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibxlsxwriterConstantMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vorlane

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
