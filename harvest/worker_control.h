// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vorlane {

// The control block of one worker thread: a nesting pause count and a stop request, set from the
// window's thread and honoured by the worker only at its safe points, so that a fetch or a row in
// progress is never cut.
class WorkerControl {
 public:
  // Pauses nest; Resume never takes the count below 0.
  void Pause();
  void Resume();
  void RequestStop();

  bool StopRequested() const;
  int PauseCount() const;

  // The worker's safe point: waits while paused and not stopped; true when the worker is to end.
  bool SafePoint();

  // Waits `duration` on the monotonic clock, a safe point throughout: time spent paused counts
  // towards it, a stop ends it at once, and a pause still in force at its end holds the worker
  // until it is resumed. True when the worker is to end.
  bool WaitSafely(std::chrono::milliseconds duration);

  // Set by the worker's thread as its last act, so that its thread can be joined without waiting.
  void MarkFinished();
  bool HasFinished() const;

 private:
  bool MayGoOn() const { return stopRequested_ || pauseCount_ == 0; }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int pauseCount_ = 0;
  bool stopRequested_ = false;
  std::atomic<bool> finished_{false};
};

}  // namespace vorlane
