// SPDX-License-Identifier: MIT
#include "shell/program_wiring.h"


#include <memory>

#include "export/on_export_clicked.h"
#include "harvest/collection_control.h"
#include "harvest/listing_base_url.h"
#include "shell/address_opener.h"
#include "shell/main_window.h"
#include "shell/non_visual_component.h"
#include "shell/run_directory.h"
#include "web/http_lifecycle.h"

namespace vorlane {

ProgramSettings ProgramSettings::ForUsers() {
  return {Text(ListingBaseUrl), RunDirectory(), OpenFileWithDesktop};
}

ProgramWiring WireProgram(MainWindow& window, const ProgramSettings& settings) {
  // Once, before any worker can start.
  HttpGlobalInit();
  HarvestSettings harvest;
  harvest.listingBaseUrl = settings.listingBaseUrl;
  // The collection holds the hand-over by shared pointer, so its workers can still reach it after
  // the window has gone.
  auto collection =
      std::make_shared<CollectionControl>(window.RowHandOverForWorkers(), std::move(harvest));
  auto excelProgram = std::make_shared<Excel程序>();
  auto excelWorkbook = std::make_shared<Excel工作簿>();
  excelProgram->SetDesktopOpener(settings.desktopOpener);
  // Attached to the window's components, the Excel objects live as long as the window; the export
  // handler also holds its own copies.
  window.Component(QStringLiteral("Excel程序1"))->Attach(excelProgram);
  window.Component(QStringLiteral("Excel工作簿1"))->Attach(excelWorkbook);

  // Only ExitCleanup holds the collection, so that it does release the worker list; the buttons
  // and the end reach it while it lives.
  const std::weak_ptr<CollectionControl> control = collection;
  ButtonHandlers buttons;
  // Each handler locks the weak pointer for just that click; once releaseSharedState has run,
  // clicks do nothing.
  buttons.onStart = [control] {
    if (const auto live = control.lock()) live->OnStartClicked();
  };
  buttons.onPause = [control] {
    if (const auto live = control.lock()) live->OnPauseClicked();
  };
  buttons.onResume = [control] {
    if (const auto live = control.lock()) live->OnResumeClicked();
  };
  buttons.onStop = [control] {
    if (const auto live = control.lock()) live->OnStopClicked();
  };
  // The window is captured by reference: the handler runs on the window's thread while the window
  // exists, and lets pending events run between the export's steps.
  buttons.onExport = [&window, excelProgram, excelWorkbook, runDirectory = settings.runDirectory] {
    OnExportClicked(window.Results(), *excelProgram, *excelWorkbook, runDirectory,
                    [&window] { window.ProcessPendingMessages(); });
  };
  window.SetButtonHandlers(std::move(buttons));

  ProgramWiring wiring;
  wiring.endWorkers = [control](std::chrono::milliseconds grace) {
    // True when the collection has already been released, since then no worker is left to end.
    const auto live = control.lock();
    return !live || live->EndAllWorkers(grace);
  };
  // Mutable because reset changes the lambda's own copy, which is the only strong owner held
  // outside a running handler.
  wiring.releaseSharedState = [collection]() mutable { collection.reset(); };
  return wiring;
}

}  // namespace vorlane
