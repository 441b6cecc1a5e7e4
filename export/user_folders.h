// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace vorlane {

// The user's own folders that can take an export the run directory cannot hold, in the order to
// try them: the documents folder as the desktop defines it (XDG user-dirs), the home folder, the
// temporary folder. Each once, none empty. GLib reads the desktop's settings and the environment
// once per process, as every program on the desktop does.
std::vector<std::string> UserFoldersForExport();

}  // namespace vorlane
