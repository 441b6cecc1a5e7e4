// SPDX-License-Identifier: MIT
#include "harvest/worker_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include "harvest/tests/manual_worker_clock.h"
#include "harvest/tests/patience.h"

namespace vorlane {
namespace {

using namespace std::chrono_literals;

using test::kNothingMore;
using test::kPatience;

// A wait on a thread of its own, on a clock the test moves.
struct ManualWait {
  std::future<bool> result;
  WorkerClock::TimePoint started;
};

ManualWait WaitOnThread(WorkerControl& control, ManualWorkerClock& clock,
                        std::chrono::milliseconds duration) {
  // The wait runs on its own thread; the future's destructor waits for that thread, so a test
  // cannot end while the wait still blocks.
  ManualWait wait{
      std::async(std::launch::async, [&control, duration] { return control.WaitSafely(duration); }),
      clock.Now()};
  // WaitSafely takes its deadline from Now() before it registers its wait, so the test must not
  // move the clock until the wait is pending.
  EXPECT_TRUE(clock.WaitForPendingWaits(1, kPatience)) << "the wait never began";
  return wait;
}

class WorkerControlTest : public ::testing::Test {
 protected:
  // Declared before control_ so that it is built first; control_ is given it.
  std::shared_ptr<ManualWorkerClock> clock_ = std::make_shared<ManualWorkerClock>();
  WorkerControl control_{clock_};
};

// The program's own clock, in real time.
TEST(SteadyWorkerClockTest, WaitLastsItsWholeDurationOnTheMonotonicClock) {
  WorkerControl control;
  const auto started = std::chrono::steady_clock::now();
  // No stop came, so the wait returns false after its whole span.
  EXPECT_FALSE(control.WaitSafely(120ms));
  EXPECT_GE(std::chrono::steady_clock::now() - started, 120ms);
}

TEST_F(WorkerControlTest, WaitEndsExactlyWhenItsDurationHasPassed) {
  ManualWait wait = WaitOnThread(control_, *clock_, 1000ms);
  // At 999 ms the deadline is still ahead; the next 1 ms reaches it exactly, and a deadline equal
  // to the clock's time counts as reached.
  clock_->Advance(999ms);
  EXPECT_EQ(clock_->PendingWaits(), 1u) << "ended before its time";
  clock_->Advance(1ms);
  ASSERT_EQ(wait.result.wait_for(kPatience), std::future_status::ready);
  EXPECT_FALSE(wait.result.get());
  EXPECT_EQ(clock_->Now() - wait.started, 1000ms);
}

TEST_F(WorkerControlTest, StopEndsTheWaitAtOnce) {
  ManualWait wait = WaitOnThread(control_, *clock_, 10s);
  control_.RequestStop();
  ASSERT_EQ(wait.result.wait_for(kPatience), std::future_status::ready);
  EXPECT_TRUE(wait.result.get());
  // The clock never moved, so only the stop can have ended the wait.
  EXPECT_EQ(clock_->Now(), wait.started) << "no time had to pass";
}

TEST_F(WorkerControlTest, TimePausedCountsTowardsTheWaitAndResumeGoesStraightOn) {
  control_.Pause();
  ManualWait wait = WaitOnThread(control_, *clock_, 300ms);
  // The deadline passes while paused; the wait must then hold on the pause rather than return.
  clock_->Advance(600ms);
  EXPECT_EQ(wait.result.wait_for(kNothingMore), std::future_status::timeout)
      << "went on while paused";
  control_.Resume();
  // A wait that ignored the paused time, or started again, would wait for the clock once more.
  ASSERT_EQ(wait.result.wait_for(kPatience), std::future_status::ready);
  EXPECT_FALSE(wait.result.get());
  EXPECT_EQ(clock_->PendingWaits(), 0u);
  EXPECT_LT(clock_->Now() - wait.started, 850ms);
}

TEST_F(WorkerControlTest, PausesNestAndResumeNeverGoesBelowZero) {
  // A Resume at 0 leaves the count at 0, so the two pauses and one resume that follow leave 1.
  control_.Resume();
  control_.Pause();
  control_.Pause();
  control_.Resume();
  EXPECT_EQ(control_.PauseCount(), 1);
  auto safePoint = std::async(std::launch::async, [&] { return control_.SafePoint(); });
  EXPECT_EQ(safePoint.wait_for(200ms), std::future_status::timeout) << "one pause is still due";
  control_.Resume();
  ASSERT_EQ(safePoint.wait_for(2s), std::future_status::ready);
  // Released by the last resume with no stop in force, so false.
  EXPECT_FALSE(safePoint.get());
}

TEST_F(WorkerControlTest, StopEndsAPausedWorker) {
  control_.Pause();
  auto safePoint = std::async(std::launch::async, [&] { return control_.SafePoint(); });
  EXPECT_EQ(safePoint.wait_for(100ms), std::future_status::timeout);
  control_.RequestStop();
  ASSERT_EQ(safePoint.wait_for(2s), std::future_status::ready);
  EXPECT_TRUE(safePoint.get());
  // stopRequested_ is never cleared, so a later safe point returns true at once without waiting.
  EXPECT_TRUE(control_.SafePoint()) << "a stop stays in force";
}

TEST_F(WorkerControlTest, WaitingForTheEndReturnsOnceTheWorkerHasFinished) {
  const auto soon = std::chrono::steady_clock::now() + 20ms;
  // No one has marked the worker finished yet, so the 20 ms deadline runs out.
  EXPECT_FALSE(control_.WaitUntilFinished(soon));
  auto finishing = std::async(std::launch::async, [&] { control_.MarkFinished(); });
  EXPECT_TRUE(control_.WaitUntilFinished(std::chrono::steady_clock::now() + kPatience));
  EXPECT_TRUE(control_.HasFinished());
}

}  // namespace
}  // namespace vorlane
