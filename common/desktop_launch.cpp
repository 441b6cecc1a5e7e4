// SPDX-License-Identifier: MIT
#include "common/desktop_launch.h"

#include <thread>

#include "common/child_process.h"

namespace vorlane {

bool LaunchDetached(const std::vector<std::string>& argv, std::function<void(int)> onExit) {
  const pid_t pid = SpawnChild(argv);
  if (pid < 0) return false;

  // Someone must reap the child; a detached waiter keeps the caller (often the window) free.
  std::thread([pid, onExit = std::move(onExit)] {
    const int exitStatus = WaitForExit(pid);
    if (onExit) onExit(exitStatus);
  }).detach();
  return true;
}

bool OpenWithDesktop(const std::string& target, std::function<void(int)> onExit) {
  return LaunchDetached({"xdg-open", target}, std::move(onExit));
}

}  // namespace vorlane
