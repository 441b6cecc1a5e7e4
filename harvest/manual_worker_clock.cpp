// SPDX-License-Identifier: MIT
#include "harvest/manual_worker_clock.h"

#include <algorithm>

namespace vorlane {

WorkerClock::TimePoint ManualWorkerClock::Now() const { return now_.load(); }

// The waiter never holds its own mutex while it takes the clock's, since Advance takes them the
// other way round; taking the waiter's mutex there makes sure that the waiter either waits
// already or reads the new time.
bool ManualWorkerClock::WaitUntil(std::unique_lock<std::mutex>& lock,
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

void ManualWorkerClock::Advance(std::chrono::milliseconds step) {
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

std::size_t ManualWorkerClock::PendingWaits() const {
  const std::lock_guard guard(mutex_);
  return PendingWaitsLocked();
}

bool ManualWorkerClock::WaitForPendingWaits(std::size_t count,
                                            std::chrono::milliseconds timeout) const {
  std::unique_lock guard(mutex_);
  return waitsChanged_.wait_for(guard, timeout, [&] { return PendingWaitsLocked() >= count; });
}

std::size_t ManualWorkerClock::PendingWaitsLocked() const {
  const TimePoint now = now_.load();
  return static_cast<std::size_t>(std::count_if(
      waits_.begin(), waits_.end(), [now](const Wait& wait) { return wait.deadline > now; }));
}

}  // namespace vorlane
