// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

#include "common/desktop_launch.h"

namespace vorlane {

// Shows a saved workbook to the user; false when nothing could be started. Tests put a recorder
// here so that no spreadsheet program is launched.
using DesktopOpener = std::function<bool(const std::string& path)>;

// The desktop's default handler for the file (xdg-open, without a shell).
inline DesktopOpener DefaultDesktopOpener() {
  return [](const std::string& path) { return OpenWithDesktop(path); };
}

}  // namespace vorlane
