// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <filesystem>
#include <system_error>

#include "shell/internal/program_entry.h"
#include "shell/tests/shell_test_suites.h"

namespace {

// The process's current directory comes back when it ends.
class ScopedCurrentDirectory {
 public:
  // Remembers the current directory first and then switches to `directory` at once. If the switch
  // throws, construction fails, no destructor runs, and nothing is put back.
  explicit ScopedCurrentDirectory(const std::filesystem::path& directory)
      : found_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~ScopedCurrentDirectory() {
    // The error_code overload makes a failed restore end quietly. A destructor that threw here
    // would end the program.
    std::error_code ignored;
    std::filesystem::current_path(found_, ignored);
  }
  ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
  ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

 private:
  std::filesystem::path found_;
};

}  // namespace

class ProgramEntryPartsTest : public QObject {
  Q_OBJECT

 private slots:
  void runDirectoryBecomesCurrent();
  void exitCleanupRunsItsWorkOnce();
};

void ProgramEntryPartsTest::runDirectoryBecomesCurrent() {
  bool made = false;
  QString now;
  {
    // Starts at the root, so MakeRunDirectoryCurrent must change the directory itself. The path is
    // read inside this block, before the old directory comes back at its end.
    const ScopedCurrentDirectory atRoot("/");
    made = vorlane::MakeRunDirectoryCurrent();
    now = QString::fromStdString(std::filesystem::current_path().string());
  }
  QVERIFY(made);
  QCOMPARE(QString::fromStdString(vorlane::RunDirectory()), QCoreApplication::applicationDirPath());
  QCOMPARE(now, QCoreApplication::applicationDirPath());
  // A path with a trailing '/' would differ only as text, so it is ruled out on its own, apart
  // from the comparisons above.
  QVERIFY(!now.endsWith('/'));
}

void ProgramEntryPartsTest::exitCleanupRunsItsWorkOnce() {
  int runs = 0;
  // One piece of work is registered and ExitCleanup is called twice. The second call must find the
  // work already run and do nothing, which the count of 1 shows.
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
