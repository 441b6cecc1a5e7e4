// SPDX-License-Identifier: MIT
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace vorlane {

// Starts a program (looked up on PATH) with the given argument vector and the process's
// environment, without a shell, with `actions` (may be null) applied in the child. Returns its
// process id, or -1 when it cannot be started.
pid_t SpawnChild(const std::vector<std::string>& argv,
                 const posix_spawn_file_actions_t* actions = nullptr);

// Waits for a child to end and reaps it. Its exit status; -1 when it died from a signal or
// could not be waited for.
int WaitForExit(pid_t pid);

}  // namespace vorlane
