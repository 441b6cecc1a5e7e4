// SPDX-License-Identifier: MIT
#include "shell/internal/program_entry.h"

// The process exits with whatever status ProgramEntry returns.
int main() { return vorlane::ProgramEntry(); }
