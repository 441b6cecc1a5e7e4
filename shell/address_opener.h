// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vorlane {

// Opens a web address with the desktop's default handler (Qt's desktop services, which follow
// the desktop's conventions and portals). When that fails, starts the handler registered for web
// pages directly. Returns at once; the outcome is not reported.
void OpenAddress(const std::string& address);

// The fallback on its own: the desktop's default application for text/html, started with the
// address through GIO, which fills in the entry's placeholders in place. False when there is
// none or it cannot be started.
bool OpenWithWebPageHandler(const std::string& address);

// Shows a file in the desktop's default program for it. False when nothing could be started.
bool OpenFileWithDesktop(const std::string& path);

}  // namespace vorlane
