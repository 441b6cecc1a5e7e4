// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/result_list.h"
#include "harvest/harvest_worker.h"
#include "harvest/worker_control.h"

namespace vorlane {

// The started workers in the order of starting; an entry is empty (nullptr) when its thread could
// not be started.
using HandleList = std::vector<std::shared_ptr<WorkerControl>>;

// What the four collection buttons do, and the end of every worker when the program ends. All
// members are called on the window's thread.
class CollectionControl {
 public:
  // `rows` must not be null; the workers hold it for as long as they run.
  explicit CollectionControl(std::shared_ptr<RowHandOver> rows, HarvestSettings settings = {});
  CollectionControl(const CollectionControl&) = delete;
  CollectionControl& operator=(const CollectionControl&) = delete;

  // Three more workers, numbers 1 to 3, with the page counter set back to 3 before they run.
  void OnStartClicked();
  // Pause, resume or end the workers of the first workerCount entries.
  void OnPauseClicked();
  void OnResumeClicked();
  // Ends the first workerCount workers, then drops every entry.
  void OnStopClicked();

  // For the end of the program, once the window has gone and the rows add nothing more: tells
  // every worker ever started, recorded or not, to stop, cuts every transfer in flight, and gives
  // them `grace` to reach a safe point. Those that do are joined; those that do not (deep in a
  // search) are let go to end with the process, holding what they use. True when every worker
  // ended. No request of the process succeeds afterwards.
  bool EndAllWorkers(std::chrono::milliseconds grace);

  std::int32_t WorkerCount() const { return workerCount_; }
  const HandleList& WorkerHandles() const { return workerHandles_; }
  std::int32_t PageCounter() const { return shared_->pageCounter.load(); }
  // Threads started and neither joined nor let go.
  std::size_t LiveThreadCount() const { return threads_.ThreadCount(); }

 private:
  // What the workers share with the control; each worker thread holds it too, so that a worker
  // let go at the end never outlives it.
  struct Shared {
    Shared(std::shared_ptr<RowHandOver> rowsToUse, HarvestSettings settings);
    std::atomic<std::int32_t> pageCounter{0};
    std::shared_ptr<RowHandOver> rows;
    HarvestContext context;
  };

  // Calls `act` on the workers of the first workerCount entries that are not empty.
  template <typename Act>
  void ForFirstWorkers(Act act);

  std::int32_t workerCount_ = 0;
  HandleList workerHandles_;
  std::shared_ptr<Shared> shared_;
  // Last, so destroyed first: it ends every worker still recorded as EndAllWorkers does, but
  // lets a fetch in flight finish.
  WorkerThreads threads_;
};

}  // namespace vorlane
