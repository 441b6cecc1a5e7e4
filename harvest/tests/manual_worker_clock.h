// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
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

inline WorkerClock::TimePoint ManualWorkerClock::Now() const { return now_.load(); }

// The waiter never holds its own mutex while it takes the clock's, since Advance takes them the
// other way round; taking the waiter's mutex there makes sure that the waiter either waits
// already or reads the new time.
inline bool ManualWorkerClock::WaitUntil(std::unique_lock<std::mutex>& lock,
                                         std::condition_variable& changed, TimePoint deadline,
                                         const std::function<bool()>& ended) {
  lock.unlock();
  std::list<Wait>::iterator entry;
  {
    const std::lock_guard guard(mutex_);
    entry = waits_.insert(waits_.end(), {lock.mutex(), &changed, deadline});
  }
  waitsChanged_.notify_all();
  lock.lock();
  while (!ended() && Now() < deadline) changed.wait(lock);
  lock.unlock();
  {
    const std::lock_guard guard(mutex_);
    waits_.erase(entry);
  }
  lock.lock();
  return ended();
}

inline void ManualWorkerClock::Advance(std::chrono::milliseconds step) {
  const std::lock_guard guard(mutex_);
  const TimePoint now = now_.load() + step;
  now_.store(now);
  for (const Wait& wait : waits_) {
    if (wait.deadline > now) continue;
    { const std::lock_guard waiter(*wait.mutex); }
    wait.changed->notify_all();
  }
  waitsChanged_.notify_all();
}

inline std::size_t ManualWorkerClock::PendingWaits() const {
  const std::lock_guard guard(mutex_);
  return PendingWaitsLocked();
}

inline bool ManualWorkerClock::WaitForPendingWaits(std::size_t count,
                                                   std::chrono::milliseconds timeout) const {
  std::unique_lock guard(mutex_);
  return waitsChanged_.wait_for(guard, timeout, [&] { return PendingWaitsLocked() >= count; });
}

inline std::size_t ManualWorkerClock::PendingWaitsLocked() const {
  const TimePoint now = now_.load();
  return static_cast<std::size_t>(std::count_if(
      waits_.begin(), waits_.end(), [now](const Wait& wait) { return wait.deadline > now; }));
}

}  // namespace vorlane
