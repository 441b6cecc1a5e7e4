// SPDX-License-Identifier: MIT
#include "harvest/collection_control.h"

#include <cstddef>

#include "web/http_lifecycle.h"

namespace vorlane {
namespace {

// Each start adds this many workers, numbered 1 to 3, which fetch listing pages 0 to 2; with the
// counter then set to 3, the first number drawn afterwards is 4, which is page 3.
constexpr std::int32_t kWorkersPerStart = 3;

}  // namespace

CollectionControl::Shared::Shared(std::shared_ptr<RowHandOver> rowsToUse, HarvestSettings settings)
    : rows(std::move(rowsToUse)), context{pageCounter, *rows, std::move(settings)} {}

CollectionControl::CollectionControl(std::shared_ptr<RowHandOver> rows, HarvestSettings settings)
    : shared_(std::make_shared<Shared>(std::move(rows), std::move(settings))) {}

template <typename Act>
void CollectionControl::ForFirstWorkers(Act act) {
  // A count of zero or below touches no entry, and entries past the list's end are never read.
  const auto first = static_cast<std::size_t>(workerCount_ > 0 ? workerCount_ : 0);
  for (std::size_t k = 0; k < first && k < workerHandles_.size(); ++k) {
    if (workerHandles_[k]) act(*workerHandles_[k]);
  }
}

void CollectionControl::OnStartClicked() {
  threads_.ReapFinished();
  workerCount_ = kWorkersPerStart;
  // Set before any thread starts, so no worker draws from the value left by an earlier start.
  shared_->pageCounter.store(workerCount_);
  // The context shares the ownership of `shared_`.
  const std::shared_ptr<const HarvestContext> context(shared_, &shared_->context);
  for (std::int32_t number = 1; number <= workerCount_; ++number) {
    workerHandles_.push_back(threads_.Start(number, context));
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

bool CollectionControl::EndAllWorkers(std::chrono::milliseconds grace) {
  // The stop is requested before transfers are cut, so a worker whose fetch fails sees the stop at
  // its next safe point instead of drawing another page.
  threads_.StopAll();
  // Only here may a fetch in flight be cut: a server that never answers must not hold the end.
  AbortAllTransfers();
  return threads_.JoinWithin(grace);
}

}  // namespace vorlane
