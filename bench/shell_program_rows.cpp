// SPDX-License-Identifier: MIT
// The program as a whole without a screen: the window shown offscreen, the collection control's
// three real workers harvesting a local site (a listing of 1,000 links, served from a child
// process) and handing their rows to the window's list.
// - CPU per row of the whole process, beside the bare libcurl fetch of the same pages with the
//   same transfer settings on three threads.
// - Window-thread CPU per row with 200,000-character contact names, beside the same with short
//   names.
// - How late an event posted to the window's thread runs while rows arrive at full speed, beside
//   the same with the window idle.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bare_curl_fetch.h"
#include "bench/site_process.h"
#include "harvest/collection_control.h"
#include "shell/main_window.h"
#include "web/http_lifecycle.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kLinks = 1000;
constexpr int kWorkers = 3;
constexpr int kGiantNameCharacters = 200'000;
constexpr int kRowsPerRound = 1000;
constexpr int kGiantRowsPerRound = 10;
constexpr auto kProbePeriod = 2ms;

std::string AdvertisementPage(const std::string& name, int id) {
  std::string page =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>二手车 大众朗逸 1.6L "
      "自动</title></head>\n<body>\n<div class=\"nav\"><a href=\"/\">首页</a> &gt; <a "
      "href=\"/bj/\">北京二手车</a></div>\n<h1>大众朗逸 1.6L 自动 舒适版</h1>\n";
  for (int line = 0; line < 12; ++line) {
    page += "<p class=\"detail\">车况良好，无事故，定期保养，手续齐全，可按揭，欢迎看车。</p>\n";
  }
  page += "<div class=\"contact\">\n<p><span>联系人：</span>" + name +
          "<span>个人</span></p>\n<p>看车地点：北京市朝阳区</p>\n"
          "<p><span>电话：</span><span>138" +
          std::to_string(10000000 + id) + "</span></p>\n</div>\n</body></html>\n";
  return page;
}

std::string Listing(const std::string& origin, const std::string& adPath) {
  std::string listing = "<html><head><meta charset=\"utf-8\"></head><body><ul>\n";
  for (int id = 0; id < kLinks; ++id) {
    listing += "<li><a href=\"" + origin + adPath + std::to_string(id) +
               ".html?type=d&pos=" + std::to_string(id) + "\">车</a></li>\n";
  }
  return listing + "</ul></body></html>\n";
}

vorlane::test::TestResponse Html(std::string body) {
  vorlane::test::TestResponse response;
  response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
  response.body = std::move(body);
  return response;
}

int IdOfPath(const std::string& path) {
  return std::atoi(path.c_str() + path.find_last_of('/') + 1);
}

// Every listing page links the same 1,000 advertisements: /list to ones with short names,
// /giantlist to ones whose name runs on for 200,000 characters.
void AddSiteRoutes(vorlane::test::TestHttpServer& server) {
  auto listing = std::make_shared<const std::string>(Listing(server.Origin(), "/ad/"));
  auto giantListing = std::make_shared<const std::string>(Listing(server.Origin(), "/giant/"));
  std::string giantName;
  for (int i = 0; i < kGiantNameCharacters; ++i) giantName += "王";
  auto giantPage = std::make_shared<const std::string>(AdvertisementPage(giantName, 0));
  server.Route("/list", [listing](const auto&) { return Html(*listing); });
  server.Route("/giantlist", [giantListing](const auto&) { return Html(*giantListing); });
  server.RoutePrefix("/ad/", [](const vorlane::test::ReceivedRequest& request) {
    const int id = IdOfPath(request.Path());
    return Html(AdvertisementPage("王先生" + std::to_string(id), id));
  });
  server.RoutePrefix("/giant/", [giantPage](const auto&) { return Html(*giantPage); });
}

vorlane::bench::SiteProcess site;

double CpuSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}
double ProcessCpuSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

// Thread switches of the whole process, voluntary or not.
double ProcessSwitches() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_nvcsw);
}
double WindowThreadCpuSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

struct CountingRows : vorlane::RowHandOver {
  void AddRowAtTop(const vorlane::Text&, const vorlane::Text&, const vorlane::Text&) override { ++rows; }
  std::atomic<int> rows{0};
};

void BM_HarvestOnlyRows(benchmark::State& state) {
  CountingRows rows;
  vorlane::CollectionControl collection(rows, {site.Origin() + "/list?page=", 0ms});
  collection.OnStartClicked();
  double processCpu = 0;
  double switches = 0;
  for (auto _ : state) {
    const double process = ProcessCpuSeconds();
    const double switched = ProcessSwitches();
    const int target = rows.rows + kRowsPerRound;
    while (rows.rows < target) std::this_thread::sleep_for(5ms);
    processCpu += ProcessCpuSeconds() - process;
    switches += ProcessSwitches() - switched;
  }
  collection.OnStopClicked();
  state.counters["process_cpu_us_per_row"] = processCpu / (double(state.iterations()) * kRowsPerRound) * 1e6;
  state.counters["switches_per_row"] = switches / (double(state.iterations()) * kRowsPerRound);
}
BENCHMARK(BM_HarvestOnlyRows)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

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
// the Start button's handler, no wait between listing pages. The benchmark's thread is the
// window's thread.
class RunningProgram {
 public:
  explicit RunningProgram(const std::string& listingPath)
      : rows_(window_.RowHandOverForWorkers()),
        collection_(*rows_, {site.Origin() + listingPath + "?page=", 0ms}),
        listPaints_(ListViewport()) {
    window_.ShowCentred();
    QCoreApplication::processEvents();
    collection_.OnStartClicked();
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

// Figures kept for the summary printed at the end.
struct PerRow {
  double processCpu = 0;
  double windowCpu = 0;
};
PerRow programRow;
PerRow bareRow;
PerRow giantRow;
struct Lateness {
  double p50 = 0;
  double p99 = 0;
  double max = 0;
};
Lateness busyLateness;
Lateness idleLateness;

void ReportListPaints(benchmark::State& state, long paints, double rows) {
  state.counters["list_paints_per_second"] =
      benchmark::Counter(double(paints), benchmark::Counter::kIsRate);
  state.counters["rows_per_list_paint"] = paints > 0 ? rows / double(paints) : 0.0;
}

void ReportPerRow(benchmark::State& state, double processCpu, double windowCpu, double switches,
                  double rows, PerRow& figures) {
  figures = {processCpu / rows, windowCpu / rows};
  state.counters["switches_per_row"] = switches / rows;
  state.counters["process_cpu_us_per_row"] = figures.processCpu * 1e6;
  state.counters["window_cpu_us_per_row"] = figures.windowCpu * 1e6;
  state.SetItemsProcessed(std::int64_t(rows));
}

void BM_ProgramRows(benchmark::State& state) {
  RunningProgram program("/list");
  program.RunUntilMoreRows(kWorkers);  // the workers are under way
  const long paints = program.ListPaints();
  double processCpu = 0;
  double windowCpu = 0;
  double switches = 0;
  for (auto _ : state) {
    const double process = ProcessCpuSeconds();
    const double window = WindowThreadCpuSeconds();
    const double switched = ProcessSwitches();
    program.RunUntilMoreRows(kRowsPerRound);
    processCpu += ProcessCpuSeconds() - process;
    windowCpu += WindowThreadCpuSeconds() - window;
    switches += ProcessSwitches() - switched;
  }
  if (program.Results().CellText(0, 2).empty()) state.SkipWithError("rows without contact");
  ReportPerRow(state, processCpu, windowCpu, switches, double(state.iterations()) * kRowsPerRound,
               programRow);
  ReportListPaints(state, program.ListPaints() - paints,
                   double(state.iterations()) * kRowsPerRound);
}
BENCHMARK(BM_ProgramRows)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

// Baseline: each of three threads fetches a listing page and its 1,000 advertisements.
void BM_BareFetchRows(benchmark::State& state) {
  const vorlane::bench::BareCurlShare share;
  std::atomic<long> fetched{0};
  double processCpu = 0;
  double switches = 0;
  for (auto _ : state) {
    const double process = ProcessCpuSeconds();
    const double switched = ProcessSwitches();
    std::vector<std::thread> workers;
    for (int worker = 0; worker < kWorkers; ++worker) {
      workers.emplace_back([&] {
        long pages = !vorlane::bench::BareCurlFetch(site.Origin() + "/list?page=0", share).empty();
        for (int id = 0; id < kLinks; ++id) {
          const std::string url = site.Origin() + "/ad/" + std::to_string(id) + ".html?";
          pages += !vorlane::bench::BareCurlFetch(url, share).empty();
        }
        fetched += pages;
      });
    }
    for (std::thread& worker : workers) worker.join();
    processCpu += ProcessCpuSeconds() - process;
    switches += ProcessSwitches() - switched;
  }
  const double rows = double(state.iterations()) * kWorkers * kLinks;
  if (fetched != long(state.iterations()) * kWorkers * (kLinks + 1)) {
    state.SkipWithError("pages not fetched");
  }
  ReportPerRow(state, processCpu, 0, switches, rows, bareRow);
}
BENCHMARK(BM_BareFetchRows)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

void BM_GiantNameRows(benchmark::State& state) {
  RunningProgram program("/giantlist");
  program.RunUntilMoreRows(kWorkers);
  const long paints = program.ListPaints();
  double processCpu = 0;
  double windowCpu = 0;
  double switches = 0;
  for (auto _ : state) {
    const double process = ProcessCpuSeconds();
    const double window = WindowThreadCpuSeconds();
    const double switched = ProcessSwitches();
    program.RunUntilMoreRows(kGiantRowsPerRound);
    processCpu += ProcessCpuSeconds() - process;
    windowCpu += WindowThreadCpuSeconds() - window;
    switches += ProcessSwitches() - switched;
  }
  // Each name character is two GBK bytes, and the list keeps the whole name.
  if (program.Results().CellText(0, 1).size() != 2 * std::size_t(kGiantNameCharacters)) {
    state.SkipWithError("name not kept whole");
  }
  ReportPerRow(state, processCpu, windowCpu, switches,
               double(state.iterations()) * kGiantRowsPerRound, giantRow);
  ReportListPaints(state, program.ListPaints() - paints,
                   double(state.iterations()) * kGiantRowsPerRound);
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

void ReportLateness(benchmark::State& state, std::vector<double> milliseconds, Lateness& figures) {
  if (milliseconds.empty()) {
    state.SkipWithError("no probe ran");
    return;
  }
  std::sort(milliseconds.begin(), milliseconds.end());
  const auto at = [&](double fraction) {
    return milliseconds[std::size_t(fraction * double(milliseconds.size() - 1))];
  };
  figures = {at(0.5), at(0.99), milliseconds.back()};
  state.counters["p50_ms"] = figures.p50;
  state.counters["p99_ms"] = figures.p99;
  state.counters["max_ms"] = figures.max;
  state.counters["probes"] = double(milliseconds.size());
}

void BM_WindowEventLatencyWhileRowsArrive(benchmark::State& state) {
  RunningProgram program("/list");
  program.RunUntilMoreRows(kWorkers);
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

// Runs last: the figures above side by side.
void BM_Summary(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(programRow);
  std::printf(
      "Process CPU per row: program %.1f us, bare fetch %.1f us, ratio %.2f (goal <= 1.5)\n"
      "Window-thread CPU per row: 200,000-character names %.1f us, short names %.1f us "
      "(goal <= 2000 us)\n"
      "Window event lateness p50/p99/max: rows arriving %.2f/%.2f/%.2f ms, idle "
      "%.2f/%.2f/%.2f ms (goal p99 <= 6 ms)\n",
      programRow.processCpu * 1e6, bareRow.processCpu * 1e6,
      bareRow.processCpu > 0 ? programRow.processCpu / bareRow.processCpu : 0.0,
      giantRow.windowCpu * 1e6, programRow.windowCpu * 1e6, busyLateness.p50, busyLateness.p99,
      busyLateness.max, idleLateness.p50, idleLateness.p99, idleLateness.max);
}
BENCHMARK(BM_Summary)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Forked before any thread exists.
  if (!site.Start(AddSiteRoutes)) {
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
