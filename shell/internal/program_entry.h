// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "common/text_types.h"
#include "export/spreadsheet_model.h"
#include "harvest/worker_clock.h"

namespace vorlane {

// The folder that holds the program file, without a trailing separator ("/" at the root).
// Empty when it cannot be found.
std::string RunDirectory();

// Makes the run directory the process's current directory. False when that fails.
bool MakeRunDirectoryCurrent();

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

class MainWindow;

// Where the program as wired fetches, writes and shows. Users always get ForUsers(); a test points
// the workers at its own site, the export at a temporary folder and the opener at a recorder, and
// may let the workers' waits pass on a clock of its own.
struct ProgramSettings {
  Text listingBaseUrl;
  std::string runDirectory;
  DesktopOpener desktopOpener;
  std::shared_ptr<WorkerClock> workerClock = SteadyWorkerClock();

  // The site fixed at build time, the folder of the program file, the desktop's own opener.
  static ProgramSettings ForUsers();
};

// What the end of the program needs from the modules plugged into the window.
struct ProgramWiring {
  // Runs once the window has closed, before ExitCleanup: tells every worker to stop, cuts every
  // transfer and gives the workers `grace` to end. False when some are still running after it.
  std::function<bool(std::chrono::milliseconds grace)> endWorkers;
  // Run by ExitCleanup: releases the collection's shared state (the worker list).
  std::function<void()> releaseSharedState;
};

// Plugs the collection control and the export into the buttons and components of `window`: the
// collection control holds the shared state, its workers add rows through the window's
// hand-over, and the export reads the list on the window's thread, keeping the window responsive
// between cells. The program entry and its tests both wire the program here.
ProgramWiring WireProgram(MainWindow& window, const ProgramSettings& settings);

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
