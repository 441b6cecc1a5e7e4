// SPDX-License-Identifier: MIT
#include "shell/program_entry.h"

int main() { return vorlane::ProgramEntry(); }
