// SPDX-License-Identifier: MIT
#include "harvest/collection_control.h"

#include <cstddef>

#include "web/http_lifecycle.h"

namespace vorlane {
namespace {

constexpr std::int32_t kWorkersPerStart = 3;

}  // namespace

CollectionControl::CollectionControl(RowHandOver& rows, HarvestSettings settings)
    : context_{pageCounter_, rows, settings} {}

template <typename Act>
void CollectionControl::ForFirstWorkers(Act act) {
  const auto first = static_cast<std::size_t>(workerCount_ > 0 ? workerCount_ : 0);
  for (std::size_t k = 0; k < first && k < workerHandles_.size(); ++k) {
    if (workerHandles_[k]) act(*workerHandles_[k]);
  }
}

void CollectionControl::OnStartClicked() {
  threads_.ReapFinished();
  workerCount_ = kWorkersPerStart;
  pageCounter_.store(workerCount_);
  for (std::int32_t number = 1; number <= workerCount_; ++number) {
    workerHandles_.push_back(threads_.Start(number, context_));
  }
}

void CollectionControl::OnPauseClicked() {
  ForFirstWorkers([](WorkerControl& worker) { worker.Pause(); });
}

void CollectionControl::OnResumeClicked() {
  ForFirstWorkers([](WorkerControl& worker) { worker.Resume(); });
}

void CollectionControl::OnStopClicked() {
  ForFirstWorkers([](WorkerControl& worker) { worker.RequestStop(); });
  workerHandles_.clear();
  threads_.ReapFinished();
}

void CollectionControl::EndAllWorkers() {
  threads_.StopAll();
  // Only here may a fetch in flight be cut: a server that never answers must not hold the end.
  AbortAllTransfers();
  threads_.JoinAll();
}

}  // namespace vorlane
