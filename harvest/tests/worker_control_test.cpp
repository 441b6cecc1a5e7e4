// SPDX-License-Identifier: MIT
#include "harvest/worker_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Runs `wait` on a thread of its own and reports how long it took and what it returned.
struct TimedWait {
  std::future<bool> result;
  Clock::time_point started = Clock::now();
  Clock::duration Elapsed() const { return Clock::now() - started; }
};

TimedWait WaitOnThread(WorkerControl& control, std::chrono::milliseconds duration) {
  TimedWait wait;
  wait.result =
      std::async(std::launch::async, [&control, duration] { return control.WaitSafely(duration); });
  return wait;
}

TEST(WorkerControlTest, WaitLastsItsWholeDurationOnTheMonotonicClock) {
  WorkerControl control;
  const auto started = Clock::now();
  EXPECT_FALSE(control.WaitSafely(120ms));
  EXPECT_GE(Clock::now() - started, 120ms);
}

TEST(WorkerControlTest, StopEndsTheWaitAtOnce) {
  WorkerControl control;
  TimedWait wait = WaitOnThread(control, 10s);
  std::this_thread::sleep_for(50ms);
  control.RequestStop();
  ASSERT_EQ(wait.result.wait_for(2s), std::future_status::ready);
  EXPECT_TRUE(wait.result.get());
  EXPECT_LT(wait.Elapsed(), 2s);
}

TEST(WorkerControlTest, TimePausedCountsTowardsTheWaitAndResumeGoesStraightOn) {
  WorkerControl control;
  control.Pause();
  TimedWait wait = WaitOnThread(control, 300ms);
  std::this_thread::sleep_for(600ms);
  EXPECT_EQ(wait.result.wait_for(0ms), std::future_status::timeout) << "went on while paused";
  control.Resume();
  ASSERT_EQ(wait.result.wait_for(2s), std::future_status::ready);
  EXPECT_FALSE(wait.result.get());
  // A wait that ignored the paused time, or started again, would take 900 ms.
  EXPECT_LT(wait.Elapsed(), 850ms);
}

TEST(WorkerControlTest, PausesNestAndResumeNeverGoesBelowZero) {
  WorkerControl control;
  control.Resume();
  control.Pause();
  control.Pause();
  control.Resume();
  EXPECT_EQ(control.PauseCount(), 1);
  auto safePoint = std::async(std::launch::async, [&] { return control.SafePoint(); });
  EXPECT_EQ(safePoint.wait_for(200ms), std::future_status::timeout) << "one pause is still due";
  control.Resume();
  ASSERT_EQ(safePoint.wait_for(2s), std::future_status::ready);
  EXPECT_FALSE(safePoint.get());
}

TEST(WorkerControlTest, StopEndsAPausedWorker) {
  WorkerControl control;
  control.Pause();
  auto safePoint = std::async(std::launch::async, [&] { return control.SafePoint(); });
  EXPECT_EQ(safePoint.wait_for(100ms), std::future_status::timeout);
  control.RequestStop();
  ASSERT_EQ(safePoint.wait_for(2s), std::future_status::ready);
  EXPECT_TRUE(safePoint.get());
  EXPECT_TRUE(control.SafePoint()) << "a stop stays in force";
}

}  // namespace
}  // namespace vorlane
