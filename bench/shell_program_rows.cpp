// SPDX-License-Identifier: MIT
// The program as a whole without a screen: the window shown offscreen, the collection control's
// three real workers harvesting a local site (a listing of 1,000 links, served from a child
// process so that the process's CPU time leaves the server out) and handing their rows to the
// window's list, with no wait between listing pages.
// - CPU per row of the whole process, beside the bare libcurl fetch of the same pages with the
//   same transfer settings on three threads (goal: at most 1.25 times), beside the same bare
//   fetches on connections kept alive as the workers' are (goal: at most 2.0 times), beside those
//   kept-alive fetches each handing a row to a plain deque on another thread and waiting until it
//   is there (the least a synchronous hand-over adds), and beside the
//   same workers handing their rows to nothing (what the window adds).
// - Window-thread CPU per row with 200,000-character contact names, beside the same with short
//   names.
// - How late an event posted to the window's thread runs while rows arrive at full speed, beside
//   the same with the window idle.
#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bare_curl_fetch.h"
#include "bench/bare_row_hand_over.h"
#include "bench/cpu_clock.h"
#include "bench/goal_report.h"
#include "bench/shell_program_site.h"
#include "bench/site_process.h"
#include "harvest/collection_control.h"
#include "shell/internal/main_window.h"
#include "web/http_lifecycle.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using vorlane::bench::kGiantNameCharacters;
using vorlane::bench::kSiteLinks;

constexpr int kWorkers = 3;
constexpr int kRowsPerRound = 1000;
constexpr int kGiantRowsPerRound = 10;
constexpr auto kProbePeriod = 2ms;

vorlane::bench::SiteProcess site;

// What the process has used so far; the benchmark's thread is the window's thread.
struct Usage {
  double processCpu = 0;
  double windowCpu = 0;
  double waits = 0;        // a thread gave up the processor to wait
  double preemptions = 0;  // a thread was taken off the processor

  static Usage Now() {
    const vorlane::bench::ContextSwitches switches = vorlane::bench::ProcessContextSwitches();
    return {vorlane::bench::ProcessCpuSeconds(), vorlane::bench::ThreadCpuSeconds(),
            double(switches.waits), double(switches.preemptions)};
  }

  void AddSince(const Usage& start) {
    const Usage now = Now();
    processCpu += now.processCpu - start.processCpu;
    windowCpu += now.windowCpu - start.windowCpu;
    waits += now.waits - start.waits;
    preemptions += now.preemptions - start.preemptions;
  }
};

// A benchmark's figures, kept for the summary printed at the end: none until it has run, and none
// after a run that went wrong.
template <typename Figures>
struct Kept {
  bool ran = false;
  std::optional<Figures> figures;

  void Keep(const Figures& measured, bool right) {
    ran = true;
    figures = right ? std::optional(measured) : std::nullopt;
  }
  Figures Or0() const { return figures.value_or(Figures{}); }
};

struct Lateness {
  double p50 = 0;
  double p99 = 0;
  double max = 0;
};

Kept<Usage> programPerRow;
Kept<Usage> barePerRow;
Kept<Usage> bareKeptAlivePerRow;
Kept<Usage> bareHandOverPerRow;
Kept<Usage> workersAlonePerRow;
Kept<Usage> giantPerRow;
Kept<Lateness> busyLateness;
Kept<Lateness> idleLateness;

void ReportPerRow(benchmark::State& state, const Usage& used, double rows, bool right,
                  Kept<Usage>& kept) {
  const Usage perRow = {used.processCpu / rows, used.windowCpu / rows, used.waits / rows,
                        used.preemptions / rows};
  kept.Keep(perRow, right);
  state.counters["process_cpu_us_per_row"] = perRow.processCpu * 1e6;
  state.counters["window_cpu_us_per_row"] = perRow.windowCpu * 1e6;
  state.counters["waits_per_row"] = perRow.waits;
  state.counters["preemptions_per_row"] = perRow.preemptions;
  state.SetItemsProcessed(std::int64_t(rows));
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) {
    if (widget != nullptr) widget->installEventFilter(this);
  }
  long Count() const { return count_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    count_ += event->type() == QEvent::Paint;
    return false;
  }

 private:
  long count_ = 0;
};

// The program as its user runs it, minus the screen: the window shown, three workers started by
// the Start button's handler, no wait between listing pages.
class RunningProgram {
 public:
  explicit RunningProgram(const std::string& listingPath)
      : rows_(window_.RowHandOverForWorkers()),
        collection_(rows_, {site.Origin() + listingPath + "?page=", 0ms}),
        listPaints_(ListViewport()) {
    window_.ShowCentred();
    QCoreApplication::processEvents();
    collection_.OnStartClicked();
    RunUntilMoreRows(kWorkers);  // the workers are under way
  }

  ~RunningProgram() {
    collection_.OnStopClicked();
    while (collection_.LiveThreadCount() > 0) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(1ms);
      collection_.OnStopClicked();
    }
  }

  // Runs the window's event loop until `rows` more rows are in the list.
  void RunUntilMoreRows(int rows) {
    const int target = window_.Results().RowCount() + rows;
    while (window_.Results().RowCount() < target) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
  }

  const vorlane::ResultList& Results() { return window_.Results(); }
  long ListPaints() const { return listPaints_.Count(); }

 private:
  QWidget* ListViewport() {
    auto* list = window_.findChild<QAbstractScrollArea*>(QStringLiteral("超级列表框1"));
    return list != nullptr ? list->viewport() : nullptr;
  }

  vorlane::MainWindow window_;
  std::shared_ptr<vorlane::RowHandOver> rows_;
  vorlane::CollectionControl collection_;
  PaintCounter listPaints_;
};

// Runs `rowsPerRound` rows per iteration through a running program and reports what they cost.
void RunProgramRounds(benchmark::State& state, const std::string& listingPath, int rowsPerRound,
                      Kept<Usage>& perRow) {
  RunningProgram program(listingPath);
  const long paints = program.ListPaints();
  Usage used;
  for (auto _ : state) {
    const Usage start = Usage::Now();
    program.RunUntilMoreRows(rowsPerRound);
    used.AddSince(start);
  }
  const double rows = double(state.iterations()) * rowsPerRound;
  const bool withContact = !program.Results().CellText(0, 2).empty();
  // Two GBK bytes a character.
  const bool nameWhole = listingPath != "/giantlist" || program.Results().CellText(0, 1).size() ==
                                                            2 * std::size_t(kGiantNameCharacters);
  ReportPerRow(state, used, rows, withContact && nameWhole, perRow);
  const auto listPaints = double(program.ListPaints() - paints);
  state.counters["list_paints_per_second"] =
      benchmark::Counter(listPaints, benchmark::Counter::kIsRate);
  state.counters["rows_per_list_paint"] = listPaints > 0 ? rows / listPaints : 0.0;
  if (!withContact) state.SkipWithError("rows without contact");
  if (!nameWhole) state.SkipWithError("name not kept whole");
}

void BM_ProgramRows(benchmark::State& state) {
  RunProgramRounds(state, "/list", kRowsPerRound, programPerRow);
}
BENCHMARK(BM_ProgramRows)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

// Each of three threads fetches a listing page and its 1,000 advertisements, at the workers'
// priority, on `connection`s.
void BareFetchRows(benchmark::State& state, vorlane::bench::BareConnection connection,
                   Kept<Usage>& kept) {
  const vorlane::bench::BareCurlShare share;
  long fetched = 0;
  Usage used;
  for (auto _ : state) {
    const Usage start = Usage::Now();
    fetched += vorlane::bench::BareFetchRound(site.Origin(), share, kWorkers, {}, connection);
    used.AddSince(start);
  }
  const bool right = fetched == long(state.iterations()) * kWorkers * (kSiteLinks + 1);
  if (!right) state.SkipWithError("pages not fetched");
  ReportPerRow(state, used, double(state.iterations()) * kWorkers * kSiteLinks, right, kept);
}

// Baseline: a fresh connection for every page.
void BM_BareFetchRows(benchmark::State& state) {
  BareFetchRows(state, vorlane::bench::BareConnection::kFresh, barePerRow);
}
BENCHMARK(BM_BareFetchRows)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

// Baseline: each thread's connection kept alive from page to page, as the workers' are.
void BM_BareKeptAliveFetchRows(benchmark::State& state) {
  BareFetchRows(state, vorlane::bench::BareConnection::kKeptAlive, bareKeptAlivePerRow);
}
BENCHMARK(BM_BareKeptAliveFetchRows)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

// Baseline: the same bare fetches on kept-alive connections, as the workers' are, each
// advertisement followed by a row handed to the benchmark's thread, which puts it at the top of a
// deque while the fetching thread waits: the least that a synchronous hand-over of every row
// costs on this machine, whatever the window does.
void BM_BareFetchHandOverRows(benchmark::State& state) {
  const vorlane::bench::BareCurlShare share;
  vorlane::bench::BareRowHandOver rows;
  const auto handRow = [&rows] { rows.Hand({"", "王先生", "13800138000"}); };
  long fetched = 0;
  bool allTaken = true;
  Usage used;
  for (auto _ : state) {
    const Usage start = Usage::Now();
    const std::size_t rowsBefore = rows.RowCount();
    std::thread round([&] {
      fetched += vorlane::bench::BareFetchRound(site.Origin(), share, kWorkers, handRow,
                                                vorlane::bench::BareConnection::kKeptAlive);
      rows.Close();
    });
    rows.TakeUntilClosed();
    round.join();
    used.AddSince(start);
    if (rows.RowCount() - rowsBefore != std::size_t(kWorkers) * kSiteLinks) {
      allTaken = false;
      state.SkipWithError("rows not taken");
    }
  }
  const bool allFetched = fetched == long(state.iterations()) * kWorkers * (kSiteLinks + 1);
  if (!allFetched) state.SkipWithError("pages not fetched");
  ReportPerRow(state, used, double(state.iterations()) * kWorkers * kSiteLinks,
               allTaken && allFetched, bareHandOverPerRow);
}
BENCHMARK(BM_BareFetchHandOverRows)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

// The same workers without a window: their rows are counted and dropped.
class CountedRows final : public vorlane::RowHandOver {
 public:
  void AddRowAtTop(const vorlane::Text&, const vorlane::Text&, const vorlane::Text&) override {
    ++count_;
  }
  int Count() const { return count_; }

 private:
  std::atomic<int> count_{0};
};

void BM_WorkersWithoutWindowRows(benchmark::State& state) {
  auto rows = std::make_shared<CountedRows>();
  vorlane::CollectionControl collection(rows, {site.Origin() + "/list?page=", 0ms});
  collection.OnStartClicked();
  Usage used;
  for (auto _ : state) {
    const Usage start = Usage::Now();
    const int target = rows->Count() + kRowsPerRound;
    while (rows->Count() < target) std::this_thread::sleep_for(5ms);
    used.AddSince(start);
  }
  collection.OnStopClicked();
  ReportPerRow(state, used, double(state.iterations()) * kRowsPerRound, true, workersAlonePerRow);
}
BENCHMARK(BM_WorkersWithoutWindowRows)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

void BM_GiantNameRows(benchmark::State& state) {
  RunProgramRounds(state, "/giantlist", kGiantRowsPerRound, giantPerRow);
}
BENCHMARK(BM_GiantNameRows)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// Posts an event to the window's thread every few milliseconds from a thread of its own; the
// event records how long after its posting it ran.
class LatencyProbe {
 public:
  LatencyProbe() : thread_([this] { Post(); }) {}
  ~LatencyProbe() {
    stop_ = true;
    thread_.join();
  }

  std::vector<double>& Milliseconds() { return milliseconds_; }

 private:
  void Post() {
    while (!stop_) {
      const Clock::time_point posted = Clock::now();
      QMetaObject::invokeMethod(
          &receiver_,
          [this, posted] {
            const std::chrono::duration<double, std::milli> late = Clock::now() - posted;
            milliseconds_.push_back(late.count());
          },
          Qt::QueuedConnection);
      std::this_thread::sleep_for(kProbePeriod);
    }
  }

  QObject receiver_;  // on the window's thread; pending probes go with it
  std::vector<double> milliseconds_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void ReportLateness(benchmark::State& state, std::vector<double> milliseconds,
                    Kept<Lateness>& kept) {
  if (milliseconds.empty()) {
    kept.Keep({}, false);
    state.SkipWithError("no probe ran");
    return;
  }
  std::sort(milliseconds.begin(), milliseconds.end());
  const auto at = [&](double fraction) {
    return milliseconds[std::size_t(fraction * double(milliseconds.size() - 1))];
  };
  const Lateness figures = {at(0.5), at(0.99), milliseconds.back()};
  kept.Keep(figures, true);
  state.counters["p50_ms"] = figures.p50;
  state.counters["p99_ms"] = figures.p99;
  state.counters["max_ms"] = figures.max;
  state.counters["probes"] = double(milliseconds.size());
}

void BM_WindowEventLatencyWhileRowsArrive(benchmark::State& state) {
  RunningProgram program("/list");
  LatencyProbe probe;
  for (auto _ : state) program.RunUntilMoreRows(kRowsPerRound);
  ReportLateness(state, probe.Milliseconds(), busyLateness);
}
BENCHMARK(BM_WindowEventLatencyWhileRowsArrive)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5.0)
    ->UseRealTime();

// Baseline: the same window with no worker.
void BM_WindowEventLatencyIdle(benchmark::State& state) {
  vorlane::MainWindow window;
  window.ShowCentred();
  LatencyProbe probe;
  for (auto _ : state) {
    const Clock::time_point end = Clock::now() + 100ms;
    while (Clock::now() < end) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  ReportLateness(state, probe.Milliseconds(), idleLateness);
}
BENCHMARK(BM_WindowEventLatencyIdle)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The goals, each where its benchmark ran.
void ReportGoals() {
  using vorlane::bench::AtMost;
  using vorlane::bench::Printed;
  using vorlane::bench::RatioAtMost;
  using vorlane::bench::ReportGoal;
  const auto us = [](const Kept<Usage>& kept, double Usage::*cpu) {
    return kept.figures ? std::optional((*kept.figures).*cpu * 1e6) : std::nullopt;
  };
  if (programPerRow.ran) {
    ReportGoal(RatioAtMost("BM_ProgramRows", us(programPerRow, &Usage::processCpu),
                           "BM_BareFetchRows", us(barePerRow, &Usage::processCpu),
                           "us process CPU per row", 1.25));
    ReportGoal(RatioAtMost("BM_ProgramRows", us(programPerRow, &Usage::processCpu),
                           "BM_BareKeptAliveFetchRows", us(bareKeptAlivePerRow, &Usage::processCpu),
                           "us process CPU per row", 2.0));
  }
  if (workersAlonePerRow.ran) {
    ReportGoal(RatioAtMost("BM_WorkersWithoutWindowRows",
                           us(workersAlonePerRow, &Usage::processCpu), "BM_BareFetchRows",
                           us(barePerRow, &Usage::processCpu), "us process CPU per row", 1.1));
  }
  if (giantPerRow.ran) {
    const std::string shortNames = programPerRow.figures
                                       ? Printed("BM_ProgramRows (short names) %.2f us",
                                                 programPerRow.figures->windowCpu * 1e6)
                                       : "BM_ProgramRows (short names): no figure";
    ReportGoal(AtMost("BM_GiantNameRows", us(giantPerRow, &Usage::windowCpu),
                      "us window-thread CPU per row", 2000, shortNames));
  }
  if (busyLateness.ran) {
    const auto p99 = busyLateness.figures ? std::optional(busyLateness.figures->p99) : std::nullopt;
    const std::string idle = idleLateness.figures ? Printed("BM_WindowEventLatencyIdle p99 %.2f ms",
                                                            idleLateness.figures->p99)
                                                  : "BM_WindowEventLatencyIdle: no figure";
    ReportGoal(AtMost("BM_WindowEventLatencyWhileRowsArrive", p99, "ms p99 lateness", 6, idle));
  }
}

// Runs last: the figures above side by side, then the goals.
void BM_Summary(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(programPerRow);
  const auto ratio = [](double part, double whole) { return whole > 0 ? part / whole : 0.0; };
  const Usage program = programPerRow.Or0();
  const Usage bare = barePerRow.Or0();
  const Usage bareKeptAlive = bareKeptAlivePerRow.Or0();
  const Usage bareHandOver = bareHandOverPerRow.Or0();
  const Usage workersAlone = workersAlonePerRow.Or0();
  const Lateness busy = busyLateness.Or0();
  const Lateness idle = idleLateness.Or0();
  std::printf(
      "Process CPU per row: program %.1f us, bare fetch %.1f us, ratio %.2f; "
      "bare kept-alive fetch %.1f us, ratio %.2f; "
      "bare kept-alive fetch with a synchronous hand-over %.1f us, %.2f of bare kept-alive fetch, "
      "program over it %.2f; "
      "workers without a window %.1f us, ratio %.2f\n"
      "Window-thread CPU per row: 200,000-character names %.1f us, short names %.1f us; "
      "taking thread of the bare hand-over %.1f us\n"
      "Window event lateness p50/p99/max: rows arriving %.2f/%.2f/%.2f ms, idle "
      "%.2f/%.2f/%.2f ms\n",
      program.processCpu * 1e6, bare.processCpu * 1e6, ratio(program.processCpu, bare.processCpu),
      bareKeptAlive.processCpu * 1e6, ratio(program.processCpu, bareKeptAlive.processCpu),
      bareHandOver.processCpu * 1e6, ratio(bareHandOver.processCpu, bareKeptAlive.processCpu),
      ratio(program.processCpu, bareHandOver.processCpu), workersAlone.processCpu * 1e6,
      ratio(workersAlone.processCpu, bare.processCpu), giantPerRow.Or0().windowCpu * 1e6,
      program.windowCpu * 1e6, bareHandOver.windowCpu * 1e6, busy.p50, busy.p99, busy.max, idle.p50,
      idle.p99, idle.max);
  ReportGoals();
}
BENCHMARK(BM_Summary)->Iterations(1)->Repetitions(1);

}  // namespace

int main(int argc, char** argv) {
  // Forked before any thread exists.
  if (!site.Start(vorlane::bench::AddProgramSiteRoutes)) {
    std::fprintf(stderr, "the local site could not be started\n");
    return 1;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  vorlane::HttpGlobalInit();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
