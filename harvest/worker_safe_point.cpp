// SPDX-License-Identifier: MIT
#include "harvest/worker_safe_point.h"

namespace vorlane {
namespace {

thread_local WorkerControl* currentWorker = nullptr;

}  // namespace

bool WorkerSafePoint() { return currentWorker != nullptr && currentWorker->SafePoint(); }

// Remembers the binding it replaces, so that when a nested binding ends, the outer control block
// is in force again on this thread.
WorkerSafePointBinding::WorkerSafePointBinding(WorkerControl& control) : previous_(currentWorker) {
  currentWorker = &control;
}

WorkerSafePointBinding::~WorkerSafePointBinding() { currentWorker = previous_; }

}  // namespace vorlane
