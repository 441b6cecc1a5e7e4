// SPDX-License-Identifier: MIT
#include "desktop_launch.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace vorlane {

bool LaunchDetached(const std::vector<std::string>& argv, std::function<void(int)> onExit) {
  if (argv.empty() || argv.front().empty()) return false;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;

  // Someone must reap the child; a detached waiter keeps the caller (often the window) free.
  std::thread([pid, onExit = std::move(onExit)] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (onExit) onExit(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }).detach();
  return true;
}

bool OpenWithDesktop(const std::string& target, std::function<void(int)> onExit) {
  return LaunchDetached({"xdg-open", target}, std::move(onExit));
}

}  // namespace vorlane
