// SPDX-License-Identifier: MIT
// The hand-over alone: worker threads with nothing else to do hand rows to the window's list (the
// window shown offscreen), CPU per row of the whole process; beside the least that waiting for
// another thread costs, a bare condition-variable round trip between two threads.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QCoreApplication>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/internal/main_window.h"

namespace {

constexpr int kRowsPerRound = 1000;

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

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

// Baseline: one thread asks, the other answers and the first waits for the answer, through a
// mutex and two condition variables.
void BM_BareConditionRoundTrip(benchmark::State& state) {
  std::mutex mutex;
  std::condition_variable asked;
  std::condition_variable answered;
  long question = 0;
  long answer = 0;
  bool stop = false;
  std::thread answerer([&] {
    std::unique_lock lock(mutex);
    for (;;) {
      asked.wait(lock, [&] { return stop || question != answer; });
      if (stop) return;
      answer = question;
      lock.unlock();
      answered.notify_one();
      lock.lock();
    }
  });
  double cpu = 0;
  for (auto _ : state) {
    const double started = ProcessCpuSeconds();
    for (int row = 0; row < kRowsPerRound; ++row) {
      std::unique_lock lock(mutex);
      ++question;
      lock.unlock();
      asked.notify_one();
      lock.lock();
      answered.wait(lock, [&] { return answer == question; });
    }
    cpu += ProcessCpuSeconds() - started;
  }
  {
    std::lock_guard lock(mutex);
    stop = true;
  }
  asked.notify_one();
  answerer.join();
  ReportPerRow(state, cpu, double(state.iterations()) * kRowsPerRound);
}
BENCHMARK(BM_BareConditionRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
