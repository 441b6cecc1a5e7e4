// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vorlane {

// The folder that holds the program file, without a trailing separator ("/" at the root).
// Empty when it cannot be found.
std::string RunDirectory();

// Makes the run directory the process's current directory. False when that fails.
bool MakeRunDirectoryCurrent();

}  // namespace vorlane
