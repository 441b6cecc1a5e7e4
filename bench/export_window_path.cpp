// SPDX-License-Identifier: MIT
// Exporting 65,535 contacts as the running program does: a click on the window's export button,
// the window's own list read cell by cell through the components into the .xls writer, the window
// processing its pending messages between cells. Beside it, libxlsxwriter's constant_memory mode
// writing the same cells with the "@" format. A second run has another thread posting messages
// to the window during the export and reports how late the window handled them.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPushButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "bench/export_contacts.h"
#include "encoding/code_page.h"
#include "export/on_export_clicked.h"
#include "shell/internal/main_window.h"
#include "testsupport/temporary_folder.h"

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
        if (firstTurn_) std::exchange(firstTurn_, nullptr)();
        inMessageTurn_ = true;
        window_.ProcessPendingMessages();
        inMessageTurn_ = false;
      });
    };
    window_.SetButtonHandlers(std::move(handlers));
    window_.ShowCentred();
    QCoreApplication::processEvents();
    button_ = window_.findChild<QPushButton*>(QStringLiteral("按钮_导出数据"));
  }

  bool Ready() const { return button_ != nullptr && runDirectory_.Created(); }
  // `firstTurn` runs when the export first offers the window a turn, before the first cell.
  void ClickExport(std::function<void()> firstTurn = {}) {
    firstTurn_ = std::move(firstTurn);
    button_->click();
  }
  MainWindow& Window() { return window_; }
  // True while the export lets the window handle its messages between cells.
  const bool& InMessageTurn() const { return inMessageTurn_; }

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
  bool inMessageTurn_ = false;
  std::function<void()> firstTurn_;
};

bench::ExportTimes times;

void BM_ExportThroughWindow(benchmark::State& state) {
  ExportingWindow exporting;
  if (!exporting.Ready()) return state.SkipWithError("no export button or run directory");
  bench::TimedPerIteration(state, times.exportMs, [&] {
    for (auto _ : state) exporting.ClickExport();
  });
  exporting.ReportCounters(state);
}

// Another thread posts a message to the window about every `pause` (a worker's row and a click
// queued by the window system reach the window's thread the same way); the window's thread
// records how late it handled each one that it handled between cells. The others arrived while
// the workbook was being saved, when the export offers the window no turn, and wait for its end.
class MessagePoster {
 public:
  MessagePoster(ExportingWindow& exporting, std::chrono::microseconds pause)
      : window_(&exporting.Window()),
        betweenCells_(&exporting.InMessageTurn()),
        pause_(pause),
        thread_([this] { Run(); }) {}
  ~MessagePoster() { Stop(); }
  MessagePoster(const MessagePoster&) = delete;
  MessagePoster& operator=(const MessagePoster&) = delete;

  // Stops posting and handles what is still waiting.
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    QCoreApplication::processEvents();
  }
  // Read on the window's thread, which alone writes them.
  const std::vector<double>& DelaysInMicroseconds() const { return delays_; }
  long HandledAfterTheCells() const { return handledAfterTheCells_; }

 private:
  void Run() {
    while (!stop_) {
      const auto posted = Clock::now();
      QMetaObject::invokeMethod(
          window_,
          [this, posted] {
            if (!*betweenCells_) {
              ++handledAfterTheCells_;
              return;
            }
            delays_.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - posted).count());
          },
          Qt::QueuedConnection);
      std::this_thread::sleep_for(pause_);
    }
  }

  QObject* window_;
  const bool* betweenCells_;
  long handledAfterTheCells_ = 0;
  std::chrono::microseconds pause_;
  std::atomic<bool> stop_{false};
  std::vector<double> delays_;
  std::thread thread_;
};

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  return values[index];
}

void BM_ExportThroughWindowWhileMessagesArrive(benchmark::State& state) {
  ExportingWindow exporting;
  if (!exporting.Ready()) return state.SkipWithError("no export button or run directory");
  std::vector<double> delays;
  long handledAfterTheCells = 0;
  for (auto _ : state) {
    // Posting starts once the export is under way, so that no message waits for it to begin.
    std::optional<MessagePoster> poster;
    exporting.ClickExport([&] { poster.emplace(exporting, std::chrono::microseconds(200)); });
    state.PauseTiming();
    if (poster) {
      poster->Stop();
      const std::vector<double>& some = poster->DelaysInMicroseconds();
      delays.insert(delays.end(), some.begin(), some.end());
      handledAfterTheCells += poster->HandledAfterTheCells();
    }
    state.ResumeTiming();
  }
  exporting.ReportCounters(state);
  state.counters["between_cells"] =
      benchmark::Counter(static_cast<double>(delays.size()), benchmark::Counter::kAvgIterations);
  state.counters["after_cells"] = benchmark::Counter(static_cast<double>(handledAfterTheCells),
                                                     benchmark::Counter::kAvgIterations);
  state.counters["delay_p50_us"] = Percentile(delays, 0.50);
  state.counters["delay_p99_us"] = Percentile(delays, 0.99);
  state.counters["delay_max_us"] = Percentile(delays, 1.0);
}

BENCHMARK(BM_ExportThroughWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportThroughWindowWhileMessagesArrive)->Unit(benchmark::kMillisecond)->UseRealTime();
// Last: libxlsxwriter's constant_memory mode, and the export through the window held to it.
const bool kGoalRegistered =
    bench::RegisterConstantMemoryBaselineAndGoal("BM_ExportThroughWindow", times);

}  // namespace
}  // namespace vorlane
