// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QString>

namespace vorlane {

// The name the desktop knows the program by: its desktop entry is this name plus ".desktop", and
// its icon in the icon theme has this name.
QString DesktopEntryName();

// The icon the installed icon theme holds under the desktop entry's name, so that the window shows
// what the menu shows; the drawing built into the program where the theme has none.
QIcon ProgramIcon();

// Tells the desktop which entry the application's windows belong to (on Wayland the window's
// application id; on X11 a window property), so that docks and window lists show the entry's name
// and icon. Call it before the first window is shown.
void ClaimDesktopEntry();

}  // namespace vorlane
