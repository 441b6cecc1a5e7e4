// SPDX-License-Identifier: MIT
#include "shell/program_entry.h"

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "harvest/collection_control.h"
#include "shell/address_opener.h"
#include "shell/exit_cleanup.h"
#include "web/http_lifecycle.h"
#include "shell/main_window.h"
#include "shell/non_visual_component.h"
#include "export/on_export_clicked.h"
#include "shell/program_wiring.h"
#include "shell/run_directory.h"

namespace vorlane {

namespace {

// Plugs the collection control and the export into the window. The collection control holds the
// shared state (worker list, worker count, page counter); its workers add rows through the
// window's hand-over. The export reads the list and keeps the window responsive between cells.
ProgramWiring WireModules(MainWindow& window) {
  HttpGlobalInit();
  std::shared_ptr<RowHandOver> rows = window.RowHandOverForWorkers();
  auto collection = std::make_shared<CollectionControl>(*rows);
  auto excelProgram = std::make_shared<Excel程序>();
  excelProgram->SetDesktopOpener(OpenFileWithDesktop);
  auto excelWorkbook = std::make_shared<Excel工作簿>();
  window.Component(QStringLiteral("Excel程序1"))->Attach(excelProgram);
  window.Component(QStringLiteral("Excel工作簿1"))->Attach(excelWorkbook);

  ProgramWiring wiring;
  wiring.buttons.onStart = [collection] { collection->OnStartClicked(); };
  wiring.buttons.onPause = [collection] { collection->OnPauseClicked(); };
  wiring.buttons.onResume = [collection] { collection->OnResumeClicked(); };
  wiring.buttons.onStop = [collection] { collection->OnStopClicked(); };
  wiring.buttons.onExport = [&window, excelProgram, excelWorkbook] {
    OnExportClicked(window.Results(), *excelProgram, *excelWorkbook, RunDirectory(),
                    [&window] { window.ProcessPendingMessages(); });
  };
  wiring.endWorkers = [collection] { collection->EndAllWorkers(); };
  wiring.releaseSharedState = [collection, rows]() mutable {
    collection.reset();
    rows.reset();
  };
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
