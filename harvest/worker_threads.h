// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "harvest/harvest_worker.h"
#include "harvest/worker_control.h"

namespace vorlane {

// How far below the program's own priority the worker threads run (nice steps).
inline constexpr int kWorkerNiceness = 10;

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

  // Waits at most `grace` for the workers to return and joins those that did. The others, busy
  // where no safe point comes (deep in a search), are let go: they keep what they use alive and
  // end with the process. True when every thread was joined.
  bool JoinWithin(std::chrono::milliseconds grace);

  std::size_t ThreadCount() const { return threads_.size(); }

 private:
  struct Worker {
    std::shared_ptr<WorkerControl> control;
    std::thread thread;
  };

  bool AllFinished() const;

  std::vector<Worker> threads_;
};

}  // namespace vorlane
