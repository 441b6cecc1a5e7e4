// SPDX-License-Identifier: MIT
#include "shell/desktop_entry_command.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <thread>

#include "shell/address_opener.h"
#include "shell/tests/shell_test_suites.h"

using Arguments = std::vector<std::string>;
// Registering the vector type lets QTest::addColumn and QFETCH carry whole argument lists as one
// data column.
Q_DECLARE_METATYPE(Arguments)

namespace {

// The address handed to CommandForAddress and to both openers; the fake browser must write it back
// unchanged.
constexpr char kAddress[] = "http://qq.vorlane.example/group";

// Only a failed open returns false; the owner's execute bit is added after the file is closed,
// which the fake shell scripts need before anything can run them.
bool WriteFile(const QString& path, const QByteArray& contents, bool executable = false) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  file.write(contents);
  file.close();
  if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
  return true;
}

// Sets environment variables for one test and puts them back afterwards.
class ScopedEnvironment {
 public:
  // The old state is saved before the overwrite, including whether the variable existed at all, so
  // the destructor can tell an empty value from an absent one.
  void Set(const char* name, const QByteArray& value) {
    saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    qputenv(name, value);
  }
  // Restoring runs in reverse order of setting, so a name set twice ends with its earliest saved
  // value: PATH set to A and then to B is put back to A first and then to the value it had before
  // either call.
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->wasSet) {
        qputenv(it->name, it->value);
      } else {
        qunsetenv(it->name);
      }
    }
  }

 private:
  // The name is held as a bare pointer, not copied, so it must outlive the object; every caller
  // here passes a string literal.
  struct Saved {
    const char* name;
    bool wasSet;
    QByteArray value;
  };
  std::vector<Saved> saved_;
};

}  // namespace

// Covers each step from a desktop entry to a started program: cutting an Exec line into arguments,
// reading the Exec key from a file, finding the file among data folders, and the whole fallback
// with fake programs.
class DesktopEntryCommandTest : public QObject {
  Q_OBJECT

 private slots:
  void commandIsCutAtItsPlaceholder_data();
  void commandIsCutAtItsPlaceholder();
  void execLineComesFromTheMainGroup_data();
  void execLineComesFromTheMainGroup();
  void desktopFileIsLookedUpInDataDirOrder();
  void fallbackStartsTheWebPageHandler_data();
  void fallbackStartsTheWebPageHandler();

 private:
  // A desktop with a fake xdg-open, xdg-mime and web browser in `dir`; the browser writes its
  // arguments, one a line, to `record`.
  bool MakeFakeDesktop(const QString& dir, const QString& record, int xdgOpenStatus);
};

// Each row pairs an Exec line with the expected argv. The first %u, %U, %f or %F is replaced by
// the address and every word after it dropped; without a placeholder the address is appended; %%
// becomes %, and other field codes such as %i and %c disappear.
void DesktopEntryCommandTest::commandIsCutAtItsPlaceholder_data() {
  QTest::addColumn<QString>("execLine");
  QTest::addColumn<Arguments>("expected");
  const std::string a = kAddress;
  QTest::newRow("lower u") << "firefox-esr %u" << Arguments{"firefox-esr", a};
  QTest::newRow("upper U, rest dropped")
      << "chromium --new-window %U --flag" << Arguments{"chromium", "--new-window", a};
  QTest::newRow("f") << "browser %f" << Arguments{"browser", a};
  QTest::newRow("F") << "browser %F" << Arguments{"browser", a};
  QTest::newRow("quoted placeholder")
      << "\"/opt/My Browser/browser\" \"%u\"" << Arguments{"/opt/My Browser/browser", a};
  QTest::newRow("no placeholder") << "browser --private" << Arguments{"browser", "--private", a};
  // A placeholder glued to the end of a word is still split off as its own argument.
  QTest::newRow("placeholder glued to the program") << "browser%u" << Arguments{"browser", a};
  QTest::newRow("env prefix") << "env LANG=C browser %u"
                              << Arguments{"env", "LANG=C", "browser", a};
  // The escaped "%%u" becomes a literal "%u" argument and is not taken as the placeholder; only
  // the later bare %u is.
  QTest::newRow("escaped percent") << "browser --title \"100%% sure\" %%u %u"
                                   << Arguments{"browser", "--title", "100% sure", "%u", a};
  QTest::newRow("other field codes dropped")
      << "viewer %i --caption %c %u" << Arguments{"viewer", "--caption", a};
  QTest::newRow("escapes inside quotes")
      << "app \"say \\\"hi\\\" \\\\ \\$HOME\" %u" << Arguments{"app", "say \"hi\" \\ $HOME", a};
  QTest::newRow("blank runs") << "  browser \t  %u  " << Arguments{"browser", a};
  QTest::newRow("empty") << "" << Arguments{};
  // A line whose only word is the placeholder yields no command at all, not a command made of the
  // address.
  QTest::newRow("only a placeholder") << "\"%u\"" << Arguments{};
  // The unclosed quote runs to the end of the line, so the space and the %u become text of one
  // argument and the address is appended as if there were no placeholder.
  QTest::newRow("unclosed quote") << "\"/opt/browser %u" << Arguments{"/opt/browser ", a};
}

// Sizes are compared first so the element loop never indexes past the end of the shorter vector.
void DesktopEntryCommandTest::commandIsCutAtItsPlaceholder() {
  QFETCH(QString, execLine);
  QFETCH(Arguments, expected);
  const Arguments argv = vorlane::CommandForAddress(execLine.toStdString(), kAddress);
  QCOMPARE(argv.size(), expected.size());
  for (std::size_t i = 0; i < argv.size(); ++i) QCOMPARE(argv[i], expected[i]);
}

// Only the [Desktop Entry] group counts, whether action groups come before or after it; CRLF
// endings, comment lines and spaces around '=' are all accepted.
void DesktopEntryCommandTest::execLineComesFromTheMainGroup_data() {
  QTest::addColumn<QByteArray>("contents");
  QTest::addColumn<QString>("expected");
  QTest::newRow("plain") << QByteArray("[Desktop Entry]\nName=Browser\nExec=browser %u\n")
                         << "browser %u";
  QTest::newRow("action group first")
      << QByteArray(
             "[Desktop Action new-window]\nExec=browser --new-window %u\n\n"
             "[Desktop Entry]\nTryExec=browser\nExec=browser %u\n")
      << "browser %u";
  QTest::newRow("action group after")
      << QByteArray(
             "# comment\r\n[Desktop Entry]\r\nExec = browser %U\r\n"
             "[Desktop Action private]\r\nExec=browser --private %U\r\n")
      << "browser %U";
  QTest::newRow("string escapes") << QByteArray("[Desktop Entry]\nExec=my\\sbrowser \\\\x %u\n")
                                  << "my browser \\x %u";
  // A missing group, a missing key and an empty file all give the empty string.
  QTest::newRow("no main group") << QByteArray("[Other]\nExec=browser %u\n") << QString();
  QTest::newRow("no exec key") << QByteArray("[Desktop Entry]\nName=Nothing\n") << QString();
  QTest::newRow("empty file") << QByteArray() << QString();
}

void DesktopEntryCommandTest::execLineComesFromTheMainGroup() {
  QFETCH(QByteArray, contents);
  QFETCH(QString, expected);
  QCOMPARE(QString::fromStdString(vorlane::ExecLineOfDesktopEntry(contents.toStdString())),
           expected);
}

// Each folder's applications subfolder is tried in the order of dirs, so both.desktop is found in
// the first folder and web.desktop, present only in the second, is found there.
void DesktopEntryCommandTest::desktopFileIsLookedUpInDataDirOrder() {
  QTemporaryDir root;
  QVERIFY(root.isValid());
  const QString first = root.filePath("first");
  const QString second = root.filePath("second");
  QVERIFY(QDir().mkpath(first + "/applications"));
  QVERIFY(QDir().mkpath(second + "/applications"));
  QVERIFY(WriteFile(second + "/applications/web.desktop", "[Desktop Entry]\n"));
  QVERIFY(WriteFile(second + "/applications/both.desktop", "[Desktop Entry]\n"));
  QVERIFY(WriteFile(first + "/applications/both.desktop", "[Desktop Entry]\n"));
  const std::vector<std::string> dirs{first.toStdString(), second.toStdString()};

  QCOMPARE(QString::fromStdString(vorlane::FindDesktopFile("web.desktop", dirs)),
           second + "/applications/web.desktop");
  QCOMPARE(QString::fromStdString(vorlane::FindDesktopFile("both.desktop", dirs)),
           first + "/applications/both.desktop");
  QCOMPARE(vorlane::FindDesktopFile("missing.desktop", dirs), std::string());
  // Resolved from the first folder this name would reach the second folder's web.desktop;
  // expecting nothing shows such names are refused, not resolved.
  QCOMPARE(vorlane::FindDesktopFile("../applications/web.desktop", dirs), std::string());
  QCOMPARE(vorlane::FindDesktopFile("", dirs), std::string());
}

// xdg-open exits with the given status and xdg-mime always names the fake entry. The browser's
// path holds a space, so the Exec line quotes it; the browser writes to a .tmp file and then moves
// it onto record, so the record never appears half written. The && chain stops at the first failed
// step.
bool DesktopEntryCommandTest::MakeFakeDesktop(const QString& dir, const QString& record,
                                              int xdgOpenStatus) {
  const QString bin = dir + "/bin";
  const QString applications = dir + "/data/applications";
  return QDir().mkpath(bin) && QDir().mkpath(applications) &&
         WriteFile(bin + "/xdg-open", "#!/bin/sh\nexit " + QByteArray::number(xdgOpenStatus) + "\n",
                   true) &&
         WriteFile(bin + "/xdg-mime", "#!/bin/sh\necho fake-browser.desktop\n", true) &&
         WriteFile(bin + "/fake browser",
                   "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" + record.toUtf8() +
                       ".tmp\"\nmv \"" + record.toUtf8() + ".tmp\" \"" + record.toUtf8() + "\"\n",
                   true) &&
         WriteFile(applications + "/fake-browser.desktop",
                   "[Desktop Entry]\nType=Application\nExec=\"" + bin.toUtf8() +
                       "/fake browser\" --new-window \"%u\"\n");
}

void DesktopEntryCommandTest::fallbackStartsTheWebPageHandler_data() {
  QTest::addColumn<bool>("throughXdgOpen");
  QTest::newRow("fallback alone") << false;
  QTest::newRow("after xdg-open fails") << true;
}

// Only fake programs run here: the real xdg-open and browsers are kept off PATH's front.
void DesktopEntryCommandTest::fallbackStartsTheWebPageHandler() {
  // Each data row runs in a fresh temporary folder and environment, so a record left by one row
  // cannot satisfy the next.
  QFETCH(bool, throughXdgOpen);
  QTemporaryDir root;
  QVERIFY(root.isValid());
  const QString record = root.filePath("arguments");
  // Status 3 makes the fake xdg-open fail, which the "after xdg-open fails" row depends on.
  QVERIFY(MakeFakeDesktop(root.path(), record, 3));
  ScopedEnvironment environment;
  // The fake bin folder goes first while the old PATH follows it, because the fake browser calls
  // mv by name.
  environment.Set("PATH", (root.path() + "/bin:").toUtf8() + qgetenv("PATH"));
  environment.Set("XDG_DATA_HOME", (root.path() + "/data").toUtf8());
  // This folder is never created, so the fake entry under XDG_DATA_HOME is the only desktop file
  // the lookup can find.
  environment.Set("XDG_DATA_DIRS", (root.path() + "/none").toUtf8());

  // Nothing is returned to check here, so this row is judged only by the record the browser
  // leaves.
  if (throughXdgOpen) {
    vorlane::OpenAddress(kAddress);
  } else {
    QVERIFY(vorlane::OpenWithWebPageHandler(kAddress));
  }
  // The browser starts in the background, so the test polls for up to ten seconds; the rename
  // makes the file's appearance mean it is complete.
  QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
  QFile file(record);
  QVERIFY(file.open(QIODevice::ReadOnly));
  // The record shows the quotes stripped, the placeholder replaced by the address, and no program
  // name, since the script prints only its arguments.
  QCOMPARE(file.readAll(), QByteArray("--new-window\n") + kAddress + "\n");
}

// Called by the shared test runner; returns QTest's result, zero when every test passed.
int RunDesktopEntryCommandTest(int argc, char** argv) {
  DesktopEntryCommandTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "desktop_entry_command_test.moc"
