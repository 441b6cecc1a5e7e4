// SPDX-License-Identifier: MIT
#include "shell/program_entry.h"

#include <QApplication>
#include <chrono>

#include "shell/exit_cleanup.h"
#include "shell/main_window.h"
#include "shell/run_directory.h"

namespace vorlane {

namespace {

// Enough for a worker in its wait, paused, or in a fetch that is being cut to reach its safe
// point; short enough that the process ends well within a second of the window closing.
constexpr std::chrono::milliseconds kWorkerEndGrace{300};

}  // namespace

int ProgramEntry() {
  MakeRunDirectoryCurrent();
  // Nothing to initialise for the export on this platform: it runs on this thread as it is.
  return RunProgram(ProgramSettings::ForUsers());
}

int RunProgram(const ProgramSettings& settings, const std::function<void(MainWindow&)>& whenShown) {
  // The program takes no command line; Qt gets only a program name.
  int argc = 1;
  char name[] = "vorlane";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);

  MainWindow window;
  ProgramWiring wiring = WireProgram(window, settings);
  SetExitCleanupWork(std::move(wiring.releaseSharedState));
  RegisterExitCleanup();
  window.ShowCentred();
  if (whenShown) whenShown(window);

  QApplication::exec();

  // No row is added from here on, and workers waiting to add one are let go. An export has
  // finished by now: it runs inside a click handler on this thread.
  window.CloseRowHandOver();
  // A worker deep in a search reaches no safe point for a long time: it must not hold the end.
  if (!wiring.endWorkers(kWorkerEndGrace)) EndProcessLeavingWorkers();
  return 0;
}

}  // namespace vorlane
