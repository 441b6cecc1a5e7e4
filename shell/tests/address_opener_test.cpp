// SPDX-License-Identifier: MIT
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "shell/internal/hyperlink_label.h"
#include "shell/tests/scoped_environment_variable.h"
#include "shell/tests/shell_test_suites.h"

namespace {

constexpr char kAddress[] = "http://qq.vorlane.example/group?id=7";

bool WriteFile(const QString& path, const QByteArray& contents, bool executable = false) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  file.write(contents);
  file.close();
  if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
  return true;
}

}  // namespace

// Only a fake browser runs here: the desktop's own handlers are hidden behind a private set of
// XDG folders, and PATH holds no opener, so Qt's desktop services cannot open the address.
class AddressOpenerTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void fallbackStartsTheWebPageHandler_data();
  void fallbackStartsTheWebPageHandler();

 private:
  void SetForThisTest(const char* name, const QByteArray& value);

  QTemporaryDir root_;
  QString record_;
  // Given back in the reverse order of setting, at the latest when the suite ends.
  std::vector<std::unique_ptr<vorlane::test::ScopedEnvironmentVariable>> environment_;
};

void AddressOpenerTest::SetForThisTest(const char* name, const QByteArray& value) {
  environment_.push_back(std::make_unique<vorlane::test::ScopedEnvironmentVariable>(name, value));
}

void AddressOpenerTest::cleanupTestCase() {
  while (!environment_.empty()) environment_.pop_back();
}

void AddressOpenerTest::initTestCase() {
  QVERIFY(root_.isValid());
  record_ = root_.filePath("arguments");
  const QString bin = root_.filePath("bin");
  const QString applications = root_.filePath("data/applications");
  QVERIFY(QDir().mkpath(bin) && QDir().mkpath(applications) &&
          QDir().mkpath(root_.filePath("config")));
  // The browser writes its arguments, one a line, then renames the file so it appears whole.
  QVERIFY(WriteFile(bin + "/fake browser",
                    "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.tmp\"\n"
                    "/bin/mv \"$0.tmp\" \"" +
                        record_.toUtf8() + "\"\n",
                    true));
  // The placeholder stands between other arguments: it is filled in where it stands.
  QVERIFY(WriteFile(applications + "/fake-browser.desktop",
                    "[Desktop Entry]\nType=Application\nName=Fake browser\nMimeType=text/html;\n"
                    "Exec=\"" +
                        bin.toUtf8() + "/fake browser\" --new-window %u --private\n"));
  QVERIFY(WriteFile(root_.filePath("config/mimeapps.list"),
                    "[Default Applications]\ntext/html=fake-browser.desktop\n"));
  SetForThisTest("XDG_DATA_HOME", root_.filePath("data").toUtf8());
  SetForThisTest("XDG_DATA_DIRS", root_.filePath("none").toUtf8());
  SetForThisTest("XDG_CONFIG_HOME", root_.filePath("config").toUtf8());
  SetForThisTest("XDG_CONFIG_DIRS", root_.filePath("none").toUtf8());
  SetForThisTest("PATH", bin.toUtf8());
}

void AddressOpenerTest::fallbackStartsTheWebPageHandler_data() {
  QTest::addColumn<bool>("throughDesktopServices");
  QTest::newRow("fallback alone") << false;
  QTest::newRow("after the desktop services fail") << true;
}

void AddressOpenerTest::fallbackStartsTheWebPageHandler() {
  QFETCH(bool, throughDesktopServices);
  QFile::remove(record_);
  if (throughDesktopServices) {
    vorlane::OpenAddress(kAddress);
  } else {
    QVERIFY(vorlane::OpenWithWebPageHandler(kAddress));
  }
  QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record_), 10000);
  QFile file(record_);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), QByteArray("--new-window\n") + kAddress + "\n--private\n");
}

int RunAddressOpenerTest(int argc, char** argv) {
  AddressOpenerTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "address_opener_test.moc"
