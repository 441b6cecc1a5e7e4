// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace vorlane {

// Runs a program (looked up on PATH) with the given argument vector, without a shell, waits for
// it and returns what it wrote to standard output, at most `limit` bytes. Empty when it cannot be
// started or does not exit with status 0.
std::string ProcessOutput(const std::vector<std::string>& argv, std::size_t limit = 64 * 1024);

}  // namespace vorlane
