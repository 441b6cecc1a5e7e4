// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace vorlane {

// What ExitCleanup releases; set by the program entry before it registers ExitCleanup.
void SetExitCleanupWork(std::function<void()> work);

// Releases the shared state (the worker list and what the workers still hold) once, at program
// end. Registered with std::atexit by the program entry; never touches the window, which is gone
// by then, and writes nothing to disk.
void ExitCleanup();

}  // namespace vorlane
