// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "harvest/worker_clock.h"

namespace vorlane {

struct HarvestContext;

// The control block of one worker thread: a nesting pause count and a stop request, set from the
// window's thread and honoured by the worker only at its safe points, so that a fetch or a row in
// progress is never cut.
class WorkerControl {
 public:
  // `clock` times WaitSafely; the program's workers run on the monotonic clock.
  explicit WorkerControl(std::shared_ptr<WorkerClock> clock = SteadyWorkerClock());

  // Pauses nest; Resume never takes the count below 0.
  void Pause();
  void Resume();
  void RequestStop();

  bool StopRequested() const;
  int PauseCount() const;

  // The worker's safe point: waits while paused and not stopped; true when the worker is to end.
  bool SafePoint();

  // Waits `duration` on the control's clock, a safe point throughout: time spent paused counts
  // towards it, a stop ends it at once, and a pause still in force at its end holds the worker
  // until it is resumed. True when the worker is to end.
  bool WaitSafely(std::chrono::milliseconds duration);

  // Set by the worker's thread as its last act, so that its thread can be joined without waiting.
  void MarkFinished();
  bool HasFinished() const;
  // Waits, in real time, until the worker has finished or `deadline` has come; true when it has
  // finished.
  bool WaitUntilFinished(std::chrono::steady_clock::time_point deadline);

 private:
  bool MayGoOn() const { return stopRequested_ || pauseCount_ == 0; }

  const std::shared_ptr<WorkerClock> clock_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int pauseCount_ = 0;
  bool stopRequested_ = false;
  std::atomic<bool> finished_{false};
};

// The calling worker's safe point: waits while the worker is paused and not stopped; true when it
// is to end. On a thread that is not a worker it returns false at once.
bool WorkerSafePoint();

// Makes `control` the calling thread's worker control block for the lifetime of the binding.
class WorkerSafePointBinding {
 public:
  explicit WorkerSafePointBinding(WorkerControl& control);
  ~WorkerSafePointBinding();
  WorkerSafePointBinding(const WorkerSafePointBinding&) = delete;
  WorkerSafePointBinding& operator=(const WorkerSafePointBinding&) = delete;

 private:
  WorkerControl* previous_;
};

// How far below the program's own priority the worker threads run (nice steps).
inline constexpr int kWorkerNiceness = 10;

// Lowers the calling thread's priority by kWorkerNiceness, as every worker thread does first:
// workers searching long pages must not starve the window's thread.
void RunBelowNormalPriority();

// Every worker thread started and not yet joined, recorded or not, so that none is left running
// or unjoined: finished threads are reaped as new ones start, the rest at the end.
class WorkerThreads {
 public:
  WorkerThreads() = default;
  ~WorkerThreads();
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // Starts a thread running HarvestWorker, below the normal priority; nullptr when the thread
  // cannot be started. The thread holds `context` for as long as it runs.
  std::shared_ptr<WorkerControl> Start(std::int32_t workerNumber,
                                       std::shared_ptr<const HarvestContext> context);

  // Joins the threads whose workers have returned.
  void ReapFinished();

  // Asks every worker to stop; each ends at its next safe point.
  void StopAll();

  // Waits for every thread to end.
  void JoinAll();

  // Waits at most `grace`, in real time, for the workers to return and joins those that did. The
  // others, busy where no safe point comes (deep in a search), are let go: they keep what they use
  // alive and end with the process. True when every thread was joined.
  bool JoinWithin(std::chrono::milliseconds grace);

  std::size_t ThreadCount() const { return threads_.size(); }

 private:
  struct Worker {
    std::shared_ptr<WorkerControl> control;
    std::thread thread;
  };

  std::vector<Worker> threads_;
};

}  // namespace vorlane
