// SPDX-License-Identifier: MIT
// The hand-over alone: worker threads with nothing else to do hand rows to the window's list (the
// window shown offscreen), CPU per row of the whole process; beside the least that waiting for
// another thread costs, the same rows handed through a bare mutex and condition variables.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <atomic>
#include <thread>
#include <vector>

#include "bench/bare_row_hand_over.h"
#include "bench/cpu_clock.h"
#include "shell/internal/main_window.h"

namespace {

constexpr int kRowsPerRound = 1000;

using vorlane::bench::ProcessCpuSeconds;

void ReportPerRow(benchmark::State& state, double cpu, double rows) {
  state.counters["process_cpu_us_per_row"] = cpu / rows * 1e6;
  state.SetItemsProcessed(std::int64_t(rows));
}

// Each round, `workers` threads hand over kRowsPerRound rows between them while the window's
// thread runs its event loop.
void BM_WindowHandOver(benchmark::State& state) {
  const auto workers = int(state.range(0));
  vorlane::MainWindow window;
  window.ShowCentred();
  QCoreApplication::processEvents();
  std::shared_ptr<vorlane::RowHandOver> rows = window.RowHandOverForWorkers();
  double cpu = 0;
  for (auto _ : state) {
    const double started = ProcessCpuSeconds();
    const int target = window.Results().RowCount() + kRowsPerRound;
    std::atomic<int> left{kRowsPerRound};
    std::vector<std::thread> threads;
    for (int worker = 0; worker < workers; ++worker) {
      threads.emplace_back([&] {
        while (left.fetch_sub(1) > 0) rows->AddRowAtTop("王先生", "王先生", "13800138000");
      });
    }
    while (window.Results().RowCount() < target) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    for (std::thread& thread : threads) thread.join();
    cpu += ProcessCpuSeconds() - started;
  }
  ReportPerRow(state, cpu, double(state.iterations()) * kRowsPerRound);
}
BENCHMARK(BM_WindowHandOver)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: the same threads hand the same rows to a plain deque on the benchmark's thread, which
// waits on a condition variable instead of running an event loop.
void BM_BareRowHandOver(benchmark::State& state) {
  const auto workers = int(state.range(0));
  vorlane::bench::BareRowHandOver rows;
  double cpu = 0;
  for (auto _ : state) {
    const double started = ProcessCpuSeconds();
    std::atomic<int> left{kRowsPerRound};
    std::atomic<int> running{workers};
    std::vector<std::thread> threads;
    for (int worker = 0; worker < workers; ++worker) {
      threads.emplace_back([&] {
        while (left.fetch_sub(1) > 0) rows.Hand({"王先生", "王先生", "13800138000"});
        if (running.fetch_sub(1) == 1) rows.Close();
      });
    }
    rows.TakeUntilClosed();
    for (std::thread& thread : threads) thread.join();
    cpu += ProcessCpuSeconds() - started;
  }
  ReportPerRow(state, cpu, double(state.iterations()) * kRowsPerRound);
}
BENCHMARK(BM_BareRowHandOver)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
