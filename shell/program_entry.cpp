// SPDX-License-Identifier: MIT
#include "program_entry.h"

#include <QApplication>
#include <cstdlib>

#include "exit_cleanup.h"
#include "main_window.h"
#include "program_wiring.h"
#include "run_directory.h"

namespace vorlane {

namespace {

// Where the collection control and the export are plugged into the window: the shared state
// (worker list, worker count, page counter) is made here, the workers get
// window.RowHandOverForWorkers(), the export gets window.Results(),
// window.ProcessPendingMessages() and window.Component(...). Until they are wired in, the
// buttons do nothing.
ProgramWiring WireModules(MainWindow& window) {
  static_cast<void>(window);
  ProgramWiring wiring;
  return wiring;
}

}  // namespace

int ProgramEntry() {
  MakeRunDirectoryCurrent();
  // Nothing to initialise for the export on this platform: it runs on this thread as it is.

  // The program takes no command line; Qt gets only a program name.
  int argc = 1;
  char name[] = "vorlane";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);

  MainWindow window;
  ProgramWiring wiring = WireModules(window);
  SetExitCleanupWork(std::move(wiring.releaseSharedState));
  std::atexit(ExitCleanup);
  window.SetButtonHandlers(std::move(wiring.buttons));
  window.ShowCentred();

  QApplication::exec();

  // Workers waiting to add a row are let go before they are ended, so ending them cannot hang.
  window.CloseRowHandOver();
  if (wiring.endWorkers) wiring.endWorkers();
  return 0;
}

}  // namespace vorlane
