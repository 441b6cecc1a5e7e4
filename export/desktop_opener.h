// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

namespace vorlane {

// Shows a saved workbook to the user; false when nothing could be started. The window gives the
// desktop's own opener; tests put a recorder here so that no spreadsheet program is launched.
using DesktopOpener = std::function<bool(const std::string& path)>;

}  // namespace vorlane
