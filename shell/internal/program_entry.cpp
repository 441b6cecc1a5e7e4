// SPDX-License-Identifier: MIT
#include "shell/internal/program_entry.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#include "export/on_export_clicked.h"
#include "harvest/collection_control.h"
#include "harvest/harvest_worker.h"
#include "shell/internal/desktop_identity.h"
#include "shell/internal/hyperlink_label.h"
#include "shell/internal/main_window.h"
#include "web/http_lifecycle.h"

namespace vorlane {

namespace {

// Built before main, so before ExitCleanup is registered: it is destroyed only after
// ExitCleanup has run.
std::mutex cleanupMutex;
std::function<void()> cleanupWork;
bool cleanedUp = false;

// Enough for a worker in its wait, paused, or in a fetch that is being cut to reach its safe
// point; short enough that the process ends well within a second of the window closing.
constexpr std::chrono::milliseconds kWorkerEndGrace{300};

}  // namespace

std::string RunDirectory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !program.has_parent_path()) return {};
  return program.parent_path().string();
}

bool MakeRunDirectoryCurrent() {
  const std::string directory = RunDirectory();
  if (directory.empty()) return false;
  std::error_code error;
  std::filesystem::current_path(directory, error);
  return !error;
}

void SetExitCleanupWork(std::function<void()> work) {
  std::lock_guard lock(cleanupMutex);
  cleanupWork = std::move(work);
}

void ExitCleanup() {
  std::function<void()> work;
  {
    std::lock_guard lock(cleanupMutex);
    if (cleanedUp) return;
    cleanedUp = true;
    work = std::move(cleanupWork);
    cleanupWork = nullptr;
  }
  if (work) work();
}

void RegisterExitCleanup() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::atexit(ExitCleanup);
    std::at_quick_exit(ExitCleanup);
  });
}

void EndProcessLeavingWorkers() {
  std::fflush(nullptr);
  // Runs the handlers of at_quick_exit, ExitCleanup among them, and nothing else.
  std::quick_exit(0);
}

ProgramSettings ProgramSettings::ForUsers() {
  ProgramSettings settings;
  settings.listingBaseUrl = Text(ListingBaseUrl);
  settings.runDirectory = RunDirectory();
  settings.desktopOpener = OpenFileWithDesktop;
  return settings;
}

ProgramWiring WireProgram(MainWindow& window, const ProgramSettings& settings) {
  // Once, before any worker can start.
  HttpGlobalInit();
  HarvestSettings harvest;
  harvest.listingBaseUrl = settings.listingBaseUrl;
  harvest.clock = settings.workerClock;
  auto collection =
      std::make_shared<CollectionControl>(window.RowHandOverForWorkers(), std::move(harvest));
  auto excelProgram = std::make_shared<Excel程序>();
  auto excelWorkbook = std::make_shared<Excel工作簿>();
  excelProgram->SetDesktopOpener(settings.desktopOpener);
  window.Component(QStringLiteral("Excel程序1"))->Attach(excelProgram);
  window.Component(QStringLiteral("Excel工作簿1"))->Attach(excelWorkbook);

  // Only ExitCleanup holds the collection, so that it does release the worker list; the buttons
  // and the end reach it while it lives.
  const std::weak_ptr<CollectionControl> control = collection;
  ButtonHandlers buttons;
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
  buttons.onExport = [&window, excelProgram, excelWorkbook, runDirectory = settings.runDirectory] {
    OnExportClicked(window.Results(), *excelProgram, *excelWorkbook, runDirectory,
                    [&window] { window.ProcessPendingMessages(); });
  };
  window.SetButtonHandlers(std::move(buttons));

  ProgramWiring wiring;
  wiring.endWorkers = [control](std::chrono::milliseconds grace) {
    const auto live = control.lock();
    return !live || live->EndAllWorkers(grace);
  };
  wiring.releaseSharedState = [collection]() mutable { collection.reset(); };
  return wiring;
}

int ProgramEntry() {
  MakeRunDirectoryCurrent();
  // The export needs no set-up per thread: it runs on this thread as it is.
  return RunProgram(ProgramSettings::ForUsers());
}

int RunProgram(const ProgramSettings& settings, const std::function<void(MainWindow&)>& whenShown) {
  // The program takes no command line; Qt gets only a program name.
  int argc = 1;
  char name[] = "vorlane";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  // Before the window exists, so that the desktop matches it to the menu entry from the start.
  ClaimDesktopEntry();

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
