// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "shell/button_handlers.h"

namespace vorlane {

// What the collection control and the export plug into the program entry.
struct ProgramWiring {
  ButtonHandlers buttons;
  // Runs after the window has closed and before ExitCleanup: ends the workers still running.
  std::function<void()> endWorkers;
  // Run by ExitCleanup: releases the collection's shared state.
  std::function<void()> releaseSharedState;
};

}  // namespace vorlane
