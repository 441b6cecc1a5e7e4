// SPDX-License-Identifier: MIT
#include "shell/run_directory.h"

#include <filesystem>
#include <system_error>

namespace vorlane {

// Resolves the /proc/self/exe link; a failed read or a path without a parent folder gives the
// empty string instead of an exception.
std::string RunDirectory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !program.has_parent_path()) return {};
  return program.parent_path().string();
}

// Leaves the current directory untouched when RunDirectory is empty, and reports a failed change
// as false instead of throwing.
bool MakeRunDirectoryCurrent() {
  const std::string directory = RunDirectory();
  if (directory.empty()) return false;
  std::error_code error;
  std::filesystem::current_path(directory, error);
  return !error;
}

}  // namespace vorlane
