// SPDX-License-Identifier: MIT
#include "shell/internal/desktop_identity.h"

#include <QGuiApplication>

// The icon's resource is compiled into a static library, so the program holds it only where it is
// named; and it must be named outside any namespace.
static void LoadProgramIconResource() { Q_INIT_RESOURCE(program_icon); }

namespace vorlane {

namespace {

// The SVG of the installed icon, compiled into the program as a Qt resource.
constexpr char kBuiltInIcon[] = ":/icons/" VORLANE_DESKTOP_ENTRY_NAME ".svg";

}  // namespace

QString DesktopEntryName() { return QStringLiteral(VORLANE_DESKTOP_ENTRY_NAME); }

QIcon ProgramIcon() {
  static const bool loaded = (LoadProgramIconResource(), true);
  static_cast<void>(loaded);
  return QIcon::fromTheme(DesktopEntryName(), QIcon(QString::fromLatin1(kBuiltInIcon)));
}

void ClaimDesktopEntry() { QGuiApplication::setDesktopFileName(DesktopEntryName()); }

}  // namespace vorlane
