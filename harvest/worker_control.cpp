// SPDX-License-Identifier: MIT
#include "harvest/worker_control.h"

#include <limits>

namespace vorlane {

void WorkerControl::Pause() {
  std::lock_guard lock(mutex_);
  if (pauseCount_ < std::numeric_limits<int>::max()) ++pauseCount_;
}

void WorkerControl::Resume() {
  {
    std::lock_guard lock(mutex_);
    if (pauseCount_ == 0) return;
    --pauseCount_;
  }
  changed_.notify_all();
}

void WorkerControl::RequestStop() {
  {
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
  }
  changed_.notify_all();
}

bool WorkerControl::StopRequested() const {
  std::lock_guard lock(mutex_);
  return stopRequested_;
}

int WorkerControl::PauseCount() const {
  std::lock_guard lock(mutex_);
  return pauseCount_;
}

bool WorkerControl::SafePoint() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return MayGoOn(); });
  return stopRequested_;
}

bool WorkerControl::WaitSafely(std::chrono::milliseconds duration) {
  const auto deadline = std::chrono::steady_clock::now() + duration;
  std::unique_lock lock(mutex_);
  if (changed_.wait_until(lock, deadline, [this] { return stopRequested_; })) return true;
  changed_.wait(lock, [this] { return MayGoOn(); });
  return stopRequested_;
}

void WorkerControl::MarkFinished() { finished_.store(true, std::memory_order_release); }

bool WorkerControl::HasFinished() const { return finished_.load(std::memory_order_acquire); }

}  // namespace vorlane
