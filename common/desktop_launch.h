// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vorlane {

// Starts a program (looked up on PATH) with the given argument vector, without a shell, and does
// not wait for it. Returns false when it cannot be started. When given, `onExit` runs on a
// background thread with the program's exit status (-1 when it died from a signal or could not
// be waited for).
bool LaunchDetached(const std::vector<std::string>& argv,
                    std::function<void(int exitStatus)> onExit = {});

// Opens an address or a file with the desktop's default handler (xdg-open).
bool OpenWithDesktop(const std::string& target, std::function<void(int exitStatus)> onExit = {});

}  // namespace vorlane
