// SPDX-License-Identifier: MIT
#include "shell/exit_cleanup.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace vorlane {

namespace {

// Built before main, so before ExitCleanup is registered: it is destroyed only after
// ExitCleanup has run.
std::mutex cleanupMutex;
std::function<void()> cleanupWork;
bool cleanedUp = false;

}  // namespace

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

}  // namespace vorlane
