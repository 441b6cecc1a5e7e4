// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

namespace vorlane {

// Decides when a long job on the window's thread, which offers the window a turn between each of
// its small steps, really lets the event loop run. An event-loop pass that finds nothing costs
// more than a step (a poll of the window system, posted events and timers each time), while a
// waiting message needs only to be handled soon: so a pass is made once kInterval of the job's
// own time has gone by since the last one ended. Reading the clock costs more than a step too,
// so it is read only every kTurnsPerClockRead turns. A waiting message is thus handled at most
// kInterval plus a few steps after it arrived, sooner than the window's thread would wake from
// an idle wait to handle it.
class MessageTurnPacer {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::chrono::microseconds kInterval{100};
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
