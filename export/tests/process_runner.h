// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vorlane::testing {

struct ProcessResult {
  int exitStatus = -1;  // -1 when it could not be started or died from a signal
  std::string out;
  std::string err;
};

// Runs a program (argv[0] looked up on PATH) without a shell, with extra environment variables,
// and collects what it writes.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::vector<std::pair<std::string, std::string>>& extraEnv = {});

// True when `program` is found on PATH.
bool ProgramExists(const std::string& program);

}  // namespace vorlane::testing
