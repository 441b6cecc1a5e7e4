// SPDX-License-Identifier: MIT
// Three workers without a window beside three bare libcurl fetches of the same pages: process CPU
// per row. The site (listing pages of 1,000 links) runs in a child process, so that the server's
// work is not counted. The two alternate round by round in one run (the workers paused while the
// bare threads run), so that both see the same load of a shared machine.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bare_curl_fetch.h"
#include "bench/cpu_clock.h"
#include "bench/goal_report.h"
#include "bench/shell_program_site.h"
#include "bench/site_process.h"
#include "harvest/collection_control.h"
#include "web/http_lifecycle.h"

namespace {

using namespace std::chrono_literals;

constexpr int kWorkers = 3;
constexpr int kRowsPerRound = kWorkers * vorlane::bench::kSiteLinks;
// Long enough for every paused worker to reach its next safe point and stop using the processor.
constexpr auto kSettle = 100ms;

// What the process has used so far: processor time, and how often one of its threads was taken
// off the processor before it was done.
struct Usage {
  double cpuSeconds = 0;
  double preemptions = 0;

  static Usage Now() {
    return {vorlane::bench::ProcessCpuSeconds(),
            double(vorlane::bench::ProcessContextSwitches().preemptions)};
  }

  void AddSince(const Usage& start) {
    const Usage now = Now();
    cpuSeconds += now.cpuSeconds - start.cpuSeconds;
    preemptions += now.preemptions - start.preemptions;
  }
};

class CountedRows final : public vorlane::RowHandOver {
 public:
  void AddRowAtTop(const vorlane::Text& name, const vorlane::Text&,
                   const vorlane::Text& phone) override {
    filled_ += !name.empty() && !phone.empty();
    ++count_;
  }
  long Count() const { return count_; }
  long Filled() const { return filled_; }

 private:
  std::atomic<long> count_{0};
  std::atomic<long> filled_{0};
};

// The workers run until `rows` more rows are in, then are paused and left to settle; the CPU of
// the whole stretch counts, rows fetched but not yet added included.
void WorkersRound(vorlane::CollectionControl& collection, const CountedRows& rows) {
  const long target = rows.Count() + kRowsPerRound;
  collection.OnResumeClicked();
  while (rows.Count() < target) std::this_thread::sleep_for(2ms);
  collection.OnPauseClicked();
  std::this_thread::sleep_for(kSettle);
}

constexpr double kGoalTimesBare = 1.1;

void ReportWorkersGoal(std::optional<double> workersUs, std::optional<double> bareUs) {
  vorlane::bench::ReportGoal(vorlane::bench::RatioAtMost(
      "BM_ThreeWorkersBesideBareFetches", workersUs, "three bare fetches in the same run", bareUs,
      "us CPU per row", kGoalTimesBare));
}

void BM_ThreeWorkersBesideBareFetches(benchmark::State& state) {
  vorlane::HttpGlobalInit();
  vorlane::bench::SiteProcess site;
  if (!site.Start(vorlane::bench::AddProgramSiteRoutes)) {
    state.SkipWithError("the site did not start");
    ReportWorkersGoal(std::nullopt, std::nullopt);
    return;
  }
  const vorlane::bench::BareCurlShare share;
  auto rows = std::make_shared<CountedRows>();
  vorlane::CollectionControl collection(rows, {site.Origin() + "/list?page=", 0ms});
  collection.OnStartClicked();
  collection.OnPauseClicked();  // each round resumes them
  Usage bare;
  Usage workers;
  long bareRows = 0;
  long workerRows = 0;
  long barePages = 0;
  for (auto _ : state) {
    Usage start = Usage::Now();
    barePages += vorlane::bench::BareFetchRound(site.Origin(), share, kWorkers);
    bare.AddSince(start);
    bareRows += kRowsPerRound;

    const long rowsBefore = rows->Count();
    start = Usage::Now();
    WorkersRound(collection, *rows);
    workers.AddSince(start);
    workerRows += rows->Count() - rowsBefore;
  }
  collection.OnResumeClicked();
  collection.OnStopClicked();
  const bool bareRight =
      barePages == long(state.iterations()) * kWorkers * (vorlane::bench::kSiteLinks + 1);
  const bool workersRight = rows->Filled() == rows->Count() && workerRows > 0;
  if (!bareRight) state.SkipWithError("bare pages not fetched");
  if (!workersRight) state.SkipWithError("rows without contact");
  const double bareUs = bare.cpuSeconds / double(bareRows) * 1e6;
  const double workersUs = workerRows > 0 ? workers.cpuSeconds / double(workerRows) * 1e6 : 0;
  const double ratio = bareUs > 0 ? workersUs / bareUs : 0;
  state.counters["bare_cpu_us_per_row"] = bareUs;
  state.counters["workers_cpu_us_per_row"] = workersUs;
  state.counters["workers_over_bare"] = ratio;
  state.counters["bare_preemptions_per_row"] = bare.preemptions / double(bareRows);
  state.counters["workers_preemptions_per_row"] =
      workerRows > 0 ? workers.preemptions / double(workerRows) : 0;
  ReportWorkersGoal(workersRight ? std::optional(workersUs) : std::nullopt,
                    bareRight ? std::optional(bareUs) : std::nullopt);
}
BENCHMARK(BM_ThreeWorkersBesideBareFetches)
    ->Iterations(12)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
