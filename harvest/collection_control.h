// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "harvest/harvest_worker.h"
#include "common/result_list.h"
#include "harvest/worker_control.h"
#include "harvest/worker_threads.h"

namespace vorlane {

// The started workers in the order of starting; an entry is empty (nullptr) when its thread could
// not be started.
using HandleList = std::vector<std::shared_ptr<WorkerControl>>;

// What the four collection buttons do, and the end of every worker when the program ends. All
// members are called on the window's thread. `rows` must outlive this object.
class CollectionControl {
 public:
  explicit CollectionControl(RowHandOver& rows, HarvestSettings settings = {});
  CollectionControl(const CollectionControl&) = delete;
  CollectionControl& operator=(const CollectionControl&) = delete;

  // Three more workers, numbers 1 to 3, with the page counter set back to 3 before they run.
  void OnStartClicked();
  // Pause, resume or end the workers of the first workerCount entries.
  void OnPauseClicked();
  void OnResumeClicked();
  // Ends the first workerCount workers, then drops every entry.
  void OnStopClicked();

  // For the end of the program, once the window has gone and `rows` adds nothing more: ends every
  // worker ever started, recorded or not, cutting every transfer in flight, and joins them all.
  // No request of the process succeeds afterwards.
  void EndAllWorkers();

  std::int32_t WorkerCount() const { return workerCount_; }
  const HandleList& WorkerHandles() const { return workerHandles_; }
  std::int32_t PageCounter() const { return pageCounter_.load(); }
  // Threads started and not yet joined.
  std::size_t LiveThreadCount() const { return threads_.ThreadCount(); }

 private:
  // Calls `act` on the workers of the first workerCount entries that are not empty.
  template <typename Act>
  void ForFirstWorkers(Act act);

  std::int32_t workerCount_ = 0;
  HandleList workerHandles_;
  std::atomic<std::int32_t> pageCounter_{0};
  HarvestContext context_;
  // Last, so destroyed first: it ends every worker as EndAllWorkers does, but lets a fetch in
  // flight finish, while the members above that its threads use still live.
  WorkerThreads threads_;
};

}  // namespace vorlane
