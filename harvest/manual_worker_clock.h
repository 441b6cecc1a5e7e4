// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <list>
#include <mutex>

#include "harvest/worker_clock.h"

namespace vorlane {

// A clock for tests that stands still until the test moves it on: a wait of a second then takes
// no second of real time, and ends exactly when the test says.
class ManualWorkerClock final : public WorkerClock {
 public:
  TimePoint Now() const override;
  bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                 TimePoint deadline, const std::function<bool()>& ended) override;

  // Moves the time on by `step` and wakes every wait whose deadline that reaches.
  void Advance(std::chrono::milliseconds step);

  // Waits under way whose deadline has not come.
  std::size_t PendingWaits() const;
  // Blocks until at least `count` waits are pending, so that a test moves the time on only once
  // the workers wait; false when that does not happen within `timeout` of real time.
  bool WaitForPendingWaits(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  struct Wait {
    std::mutex* mutex;
    std::condition_variable* changed;
    TimePoint deadline;
  };

  std::size_t PendingWaitsLocked() const;

  // Read without the lock, so that a waiter holding its own mutex never needs `mutex_`.
  std::atomic<TimePoint> now_{TimePoint{}};
  mutable std::mutex mutex_;
  mutable std::condition_variable waitsChanged_;
  std::list<Wait> waits_;  // guarded by mutex_
};

}  // namespace vorlane
