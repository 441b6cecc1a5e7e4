// SPDX-License-Identifier: MIT
#pragma once

#include "harvest/worker_control.h"

namespace vorlane {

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

}  // namespace vorlane
