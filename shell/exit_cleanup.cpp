// SPDX-License-Identifier: MIT
#include "shell/exit_cleanup.h"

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

}  // namespace vorlane
