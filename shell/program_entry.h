// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "shell/program_wiring.h"

namespace vorlane {

class MainWindow;

// The process entry: the run directory becomes the current directory and the program runs for
// users. Takes no command line; returns 0.
int ProgramEntry();

// The program from its window on, as ProgramEntry runs it: the shared state is set up through
// the wiring, ExitCleanup is registered, the main window is shown centred and events are handled
// until it is closed. Then the workers are told to stop and get a short grace; should any still
// run after it, ExitCleanup runs and the process ends without waiting for them. `whenShown` runs
// once the window is shown; tests drive the window through it. Returns 0.
int RunProgram(const ProgramSettings& settings,
               const std::function<void(MainWindow&)>& whenShown = {});

}  // namespace vorlane
