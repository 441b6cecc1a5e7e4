// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace vorlane {

// Where the workers' waits take their time from. The program runs on the monotonic clock; tests
// put in its place a clock that moves only when they move it, so that a test of a one-second wait
// takes no second.
class WorkerClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~WorkerClock() = default;

  virtual TimePoint Now() const = 0;

  // Waits on `changed`, whose mutex `lock` holds, until `ended` holds or `deadline` has come on
  // this clock; returns `ended` as it finds it last, with `lock` held. Whoever makes `ended` hold
  // notifies `changed`.
  virtual bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                         TimePoint deadline, const std::function<bool()>& ended) = 0;
};

// The monotonic clock that the program's workers run on, one for the whole process.
std::shared_ptr<WorkerClock> SteadyWorkerClock();

}  // namespace vorlane
