// SPDX-License-Identifier: MIT
#include "shell/internal/desktop_identity.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "shell/internal/main_window.h"
#include "shell/tests/shell_test_suites.h"

using vorlane::MainWindow;

namespace {

// A made-up colour no part of the program's own drawing has.
const QColor kThemeIconColour(0x13, 0x57, 0x9b);

// The value of `key` in the [Desktop Entry] group of a desktop entry file.
QString EntryValue(const QString& path, const QString& key) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QString prefix = key + QLatin1Char('=');
  for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
    if (line.startsWith(prefix)) return line.mid(prefix.size());
  }
  return {};
}

}  // namespace

// The window under Qt's offscreen platform, with an icon theme of the test's own making in place
// of the desktop's.
class DesktopIdentityTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    searchPaths_ = QIcon::themeSearchPaths();
    themeName_ = QIcon::themeName();
  }
  void cleanup() {
    QIcon::setThemeSearchPaths(searchPaths_);
    QIcon::setThemeName(themeName_);
  }

  void programClaimsItsDesktopEntry();
  void windowIconComesFromTheInstalledTheme();
  void windowIconFallsBackToTheBuiltInDrawing();

 private:
  // A hicolor theme in `root` holding the program's icon as a 32-pixel PNG of one colour.
  static void InstallThemeIcon(const QString& root) {
    const QString apps = root + QStringLiteral("/hicolor/32x32/apps");
    QVERIFY(QDir().mkpath(apps));
    QFile index(root + QStringLiteral("/hicolor/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write(
        "[Icon Theme]\nName=Hicolor\nDirectories=32x32/apps\n\n"
        "[32x32/apps]\nSize=32\nContext=Applications\nType=Threshold\n");
    index.close();
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(kThemeIconColour);
    QVERIFY(
        icon.save(apps + QLatin1Char('/') + vorlane::DesktopEntryName() + QStringLiteral(".png")));
  }

  // The desktop's icon theme, as the platform would name it.
  static void UseIconThemes(const QString& root) {
    QIcon::setThemeSearchPaths({root});
    QIcon::setThemeName(QStringLiteral("hicolor"));
  }

  QStringList searchPaths_;
  QString themeName_;
};

// Docks and window lists match the window to the menu entry by this name: it must be the name of
// the entry the package installs, whose icon has the same name.
void DesktopIdentityTest::programClaimsItsDesktopEntry() {
  vorlane::ClaimDesktopEntry();
  const QString claimed = QGuiApplication::desktopFileName();
  QCOMPARE(claimed, vorlane::DesktopEntryName());
  const QFileInfo entry(QStringLiteral(DESKTOP_ENTRY_FILE));
  QVERIFY2(entry.isFile(), DESKTOP_ENTRY_FILE);
  QCOMPARE(claimed + QStringLiteral(".desktop"), entry.fileName());
  QCOMPARE(EntryValue(entry.filePath(), QStringLiteral("Icon")), claimed);
}

void DesktopIdentityTest::windowIconComesFromTheInstalledTheme() {
  QTemporaryDir themes;
  QVERIFY(themes.isValid());
  InstallThemeIcon(themes.path());
  UseIconThemes(themes.path());

  MainWindow window;
  window.ShowCentred();
  const QIcon icon = window.windowIcon();
  QCOMPARE(icon.name(), vorlane::DesktopEntryName());
  const QImage shown = icon.pixmap(32).toImage();
  QCOMPARE(shown.size(), QSize(32, 32));
  QCOMPARE(shown.pixelColor(16, 16), kThemeIconColour);
}

// Without the icon in the theme (a program run from the build folder) the window shows the
// drawing built into the program, which is the SVG the package installs.
void DesktopIdentityTest::windowIconFallsBackToTheBuiltInDrawing() {
  QTemporaryDir emptyThemes;
  QVERIFY(emptyThemes.isValid());
  UseIconThemes(emptyThemes.path());

  MainWindow window;
  window.ShowCentred();
  const QIcon icon = window.windowIcon();
  QVERIFY(!icon.isNull());
  const QImage shown = icon.pixmap(64).toImage().convertToFormat(QImage::Format_ARGB32);
  QCOMPARE(shown.size(), QSize(64, 64));
  QVERIFY(shown.pixelColor(32, 32).alpha() > 0);
  QVERIFY(shown.pixelColor(32, 32) != kThemeIconColour);

  const QString name = vorlane::DesktopEntryName() + QStringLiteral(".svg");
  const QImage builtIn = QIcon(QStringLiteral(":/icons/") + name)
                             .pixmap(64)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
  QVERIFY(shown == builtIn);
  QFile resource(QStringLiteral(":/icons/") + name);
  QFile installed(QFileInfo(QStringLiteral(DESKTOP_ENTRY_FILE)).dir().filePath(name));
  QVERIFY(resource.open(QIODevice::ReadOnly));
  QVERIFY(installed.open(QIODevice::ReadOnly));
  QVERIFY(resource.readAll() == installed.readAll());
}

int RunDesktopIdentityTest(int argc, char** argv) {
  DesktopIdentityTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "desktop_identity_test.moc"
