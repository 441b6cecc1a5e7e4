// SPDX-License-Identifier: MIT
#pragma once

// Each test class of the shell, run one after another by the one test program.
int RunMainWindowTest(int argc, char** argv);
int RunDesktopIdentityTest(int argc, char** argv);
int RunWindowAccessibilityTest(int argc, char** argv);
int RunResultListModelTest(int argc, char** argv);
int RunWindowRowHandOverTest(int argc, char** argv);
int RunAddressOpenerTest(int argc, char** argv);
int RunProgramEntryPartsTest(int argc, char** argv);
int RunPendingMessagesTest(int argc, char** argv);
int RunWiredProgramTest(int argc, char** argv);
