// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QStringList>
#include <vector>

#include "shell/tests/shell_test_suites.h"

namespace {

// One test class: the name that "--suites" matches, and the function that runs it.
struct Suite {
  const char* name;
  int (*run)(int argc, char** argv);
};

constexpr Suite kSuites[] = {
    {"MainWindowTest", RunMainWindowTest},
    {"DesktopIdentityTest", RunDesktopIdentityTest},
    {"WindowAccessibilityTest", RunWindowAccessibilityTest},
    {"ResultListModelTest", RunResultListModelTest},
    {"WindowRowHandOverTest", RunWindowRowHandOverTest},
    {"AddressOpenerTest", RunAddressOpenerTest},
    {"ProgramEntryPartsTest", RunProgramEntryPartsTest},
    {"PendingMessagesTest", RunPendingMessagesTest},
    {"WiredProgramTest", RunWiredProgramTest},
};

}  // namespace

// "--suites A,B" runs only those test classes (the ThreadSanitizer build runs the threaded ones);
// every other argument goes to Qt Test.
int main(int argc, char** argv) {
  // QApplication takes argc by reference and removes the Qt options it recognises from argv. The
  // loop below therefore sees only the rest.
  QApplication application(argc, argv);
  QStringList only;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    // A "--suites" with nothing after it is not treated as a list and goes on to Qt Test
    // unchanged.
    if (QByteArray(argv[i]) == "--suites" && i + 1 < argc) {
      only = QString::fromUtf8(argv[++i]).split(',');
    } else {
      args.push_back(argv[i]);
    }
  }
  int failures = 0;
  for (const Suite& suite : kSuites) {
    // With no list given, every suite runs.
    if (!only.isEmpty() && !only.contains(QString::fromUtf8(suite.name))) continue;
    // Every suite gets the same filtered arguments, argv[0] first. Their qExec results are added
    // up.
    failures += suite.run(static_cast<int>(args.size()), args.data());
  }
  // Any nonzero sum gives the exit code 1.
  return failures == 0 ? 0 : 1;
}
