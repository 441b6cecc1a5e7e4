// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vorlane {

// Opens a web address with the desktop's default handler (xdg-open). When that cannot be
// started or fails, starts the default handler for web pages directly, from its desktop entry.
// Returns at once; the outcome is not reported.
void OpenAddress(const std::string& address);

// The fallback on its own: looks up the default handler for text/html and starts it with the
// address, without a shell. False when there is none or it cannot be started.
bool OpenWithWebPageHandler(const std::string& address);

}  // namespace vorlane
