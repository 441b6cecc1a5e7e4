// SPDX-License-Identifier: MIT
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "testsupport/child_process.h"

namespace vorlane::test {

// Runs `body` in a forked copy of this test process and gives its exit status (-1 when it died
// from a signal). For what a process reads once and keeps, such as the user's folders that GLib
// reads from the environment and the desktop's settings at its first call: each child starts
// from the parent's state, which never read them. The child ends without running the parent's
// destructors or exit handlers, so it removes none of the parent's temporary folders.
inline int RunForked(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int status = 1;
    try {
      status = body();
    } catch (...) {
      status = 1;
    }
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return WaitForExit(pid);
}

}  // namespace vorlane::test
