// SPDX-License-Identifier: MIT
#include "harvest/worker_clock.h"

namespace vorlane {
namespace {

class SteadyClock final : public WorkerClock {
 public:
  TimePoint Now() const override { return std::chrono::steady_clock::now(); }

  bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                 TimePoint deadline, const std::function<bool()>& ended) override {
    // The predicate form rechecks `ended` after every wake-up, spurious ones included, and returns
    // its last value once the deadline passes.
    return changed.wait_until(lock, deadline, ended);
  }
};

}  // namespace

std::shared_ptr<WorkerClock> SteadyWorkerClock() {
  // Built once, on the first call; every caller shares this instance.
  static const std::shared_ptr<WorkerClock> clock = std::make_shared<SteadyClock>();
  return clock;
}

}  // namespace vorlane
