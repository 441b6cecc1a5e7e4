// SPDX-License-Identifier: MIT
#include <QApplication>

#include "shell/tests/shell_test_suites.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  int failures = 0;
  for (auto* suite :
       {RunMainWindowTest, RunResultListModelTest, RunWindowRowHandOverTest,
        RunAddressOpenerTest, RunProgramEntryPartsTest, RunPendingMessagesTest}) {
    failures += suite(argc, argv);
  }
  return failures == 0 ? 0 : 1;
}
