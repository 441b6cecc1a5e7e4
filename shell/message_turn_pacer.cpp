// SPDX-License-Identifier: MIT
#include "shell/message_turn_pacer.h"

namespace vorlane {

bool MessageTurnPacer::TurnDue() {
  // Seven of every eight calls cost only a decrement and return false without reading the clock.
  if (turnsUntilClockRead_ > 0) {
    --turnsUntilClockRead_;
    return false;
  }
  turnsUntilClockRead_ = kTurnsPerClockRead - 1;
  return Clock::now() - lastTurnEnd_ >= kInterval;
}

void MessageTurnPacer::TurnTaken() {
  // Reckoned from the end of the pass, so the pass's own time never counts towards the next
  // interval.
  lastTurnEnd_ = Clock::now();
  turnsUntilClockRead_ = kTurnsPerClockRead - 1;
}

}  // namespace vorlane
