// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "common/text_types.h"
#include "export/spreadsheet_model.h"

namespace vorlane {

class MainWindow;

// Where the program as wired fetches, writes and shows. Users always get ForUsers(); a test points
// the workers at its own site, the export at a temporary folder and the opener at a recorder.
struct ProgramSettings {
  Text listingBaseUrl;
  std::string runDirectory;
  DesktopOpener desktopOpener;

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

}  // namespace vorlane
