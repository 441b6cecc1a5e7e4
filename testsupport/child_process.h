// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vorlane {

// Extra environment variables for a child, replacing any of the same name.
using Environment = std::vector<std::pair<std::string, std::string>>;

// Where a child's standard output and error go.
enum class ChildOutput {
  kInherit,  // the caller's own
  kDiscard,  // /dev/null
};

// Starts a program without a shell: argv[0] is looked up on PATH unless it holds a '/'. Standard
// input is `standardInput` when given (a descriptor of the caller's), /dev/null otherwise.
// Returns its process id, or -1 when it cannot be started.
pid_t SpawnChild(const std::vector<std::string>& argv, ChildOutput output = ChildOutput::kInherit,
                 const Environment& extraEnv = {}, int standardInput = -1);

// Waits for a child to end and reaps it. Its exit status; -1 when it died from a signal or
// could not be waited for.
int WaitForExit(pid_t pid);

struct ProcessResult {
  int exitStatus = -1;  // -1 when it could not be started or died from a signal
  std::string out;
  std::string err;
};

// Runs a program as SpawnChild does, waits for it and collects what it writes, at most
// `outputLimit` bytes of each stream (the rest is read and dropped, so the child never blocks).
ProcessResult RunProcess(const std::vector<std::string>& argv, const Environment& extraEnv = {},
                         std::size_t outputLimit = 64 * 1024 * 1024);

// The folders of PATH in order; empty entries mean the current folder.
std::vector<std::string> PathFolders();

// True when `program` is an executable file in one of the folders of PATH.
bool ProgramExists(const std::string& program);

}  // namespace vorlane
