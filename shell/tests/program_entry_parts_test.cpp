// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <filesystem>

#include "shell/internal/program_entry.h"
#include "shell/tests/shell_test_suites.h"

class ProgramEntryPartsTest : public QObject {
  Q_OBJECT

 private slots:
  void runDirectoryBecomesCurrent();
  void exitCleanupRunsItsWorkOnce();
};

void ProgramEntryPartsTest::runDirectoryBecomesCurrent() {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path("/");
  const bool made = vorlane::MakeRunDirectoryCurrent();
  const QString now = QString::fromStdString(std::filesystem::current_path().string());
  std::filesystem::current_path(before);
  QVERIFY(made);
  QCOMPARE(QString::fromStdString(vorlane::RunDirectory()), QCoreApplication::applicationDirPath());
  QCOMPARE(now, QCoreApplication::applicationDirPath());
  QVERIFY(!now.endsWith('/'));
}

void ProgramEntryPartsTest::exitCleanupRunsItsWorkOnce() {
  int runs = 0;
  vorlane::SetExitCleanupWork([&runs] { ++runs; });
  vorlane::ExitCleanup();
  vorlane::ExitCleanup();
  QCOMPARE(runs, 1);
}

int RunProgramEntryPartsTest(int argc, char** argv) {
  ProgramEntryPartsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "program_entry_parts_test.moc"
