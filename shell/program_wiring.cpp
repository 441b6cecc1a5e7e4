// SPDX-License-Identifier: MIT
#include "shell/program_wiring.h"

#include <memory>

#include "export/on_export_clicked.h"
#include "harvest/collection_control.h"
#include "harvest/listing_base_url.h"
#include "shell/main_window.h"
#include "shell/non_visual_component.h"
#include "shell/run_directory.h"
#include "web/http_lifecycle.h"

namespace vorlane {

ProgramSettings ProgramSettings::ForUsers() {
  return {Text(ListingBaseUrl), RunDirectory(), DefaultDesktopOpener()};
}

ProgramWiring WireProgram(MainWindow& window, const ProgramSettings& settings) {
  // Once, before any worker can start.
  HttpGlobalInit();
  HarvestSettings harvest;
  harvest.listingBaseUrl = settings.listingBaseUrl;
  auto collection =
      std::make_shared<CollectionControl>(window.RowHandOverForWorkers(), std::move(harvest));
  auto excelProgram = std::make_shared<Excel程序>();
  auto excelWorkbook = std::make_shared<Excel工作簿>();
  excelProgram->SetDesktopOpener(settings.desktopOpener);
  window.Component(QStringLiteral("Excel程序1"))->Attach(excelProgram);
  window.Component(QStringLiteral("Excel工作簿1"))->Attach(excelWorkbook);

  ButtonHandlers buttons;
  buttons.onStart = [collection] { collection->OnStartClicked(); };
  buttons.onPause = [collection] { collection->OnPauseClicked(); };
  buttons.onResume = [collection] { collection->OnResumeClicked(); };
  buttons.onStop = [collection] { collection->OnStopClicked(); };
  buttons.onExport = [&window, excelProgram, excelWorkbook, runDirectory = settings.runDirectory] {
    OnExportClicked(window.Results(), *excelProgram, *excelWorkbook, runDirectory,
                    [&window] { window.ProcessPendingMessages(); });
  };
  window.SetButtonHandlers(std::move(buttons));

  ProgramWiring wiring;
  wiring.endWorkers = [collection](std::chrono::milliseconds grace) {
    return collection->EndAllWorkers(grace);
  };
  wiring.releaseSharedState = [collection]() mutable { collection.reset(); };
  return wiring;
}

}  // namespace vorlane
