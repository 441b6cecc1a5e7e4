// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace vorlane {

// What ExitCleanup releases; set by the program entry before it registers ExitCleanup.
void SetExitCleanupWork(std::function<void()> work);

// Releases the shared state (the worker list and what the workers still hold) once, at program
// end. Never touches the window, which is gone by then, and writes nothing to disk.
void ExitCleanup();

// Makes ExitCleanup run once when the program ends, by returning from main as well as by
// EndProcessLeavingWorkers. Registering again changes nothing.
void RegisterExitCleanup();

// Ends the process at once with status 0, after ExitCleanup, while workers that reached no safe
// point still run: no destructor of a static object runs, so none can pull anything from under
// them, and no thread is joined.
[[noreturn]] void EndProcessLeavingWorkers();

}  // namespace vorlane
