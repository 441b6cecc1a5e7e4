// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

namespace vorlane {

// Decides when a long job on the window's thread, which offers the window a turn between each of
// its small steps, really lets the event loop run. An event-loop pass that finds nothing costs
// more than a step (it polls the window system, the posted events and the timers every time), so
// a pass is made once kInterval of the job's own time has gone by since the last one ended. A
// waiting message is then handled at most kInterval plus a few steps after it arrived: about as
// soon as an idle window's thread wakes up to handle one (tens of microseconds), while the passes
// cost the job a few percent at most. The clock is read only every kTurnsPerClockRead turns, so
// that reading it stays a small part of a step.
class MessageTurnPacer {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::chrono::microseconds kInterval{25};
  static constexpr int kTurnsPerClockRead = 8;

  // True when this turn should run the event loop.
  bool TurnDue();
  // Called after the event loop has run: the job gets its next interval from now.
  void TurnTaken();

 private:
  Clock::time_point lastTurnEnd_{};  // long past: the first turn is due
  int turnsUntilClockRead_ = 0;
};

}  // namespace vorlane
