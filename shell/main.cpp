// SPDX-License-Identifier: MIT
#include "program_entry.h"

int main() { return vorlane::ProgramEntry(); }
