// SPDX-License-Identifier: MIT
#include "fuzz/fuzz_check.h"

#include <cstdio>
#include <cstdlib>

namespace vorlane::fuzz {
namespace {

// Null until SetCurrentInputName is called; while it is null, the report has no input line.
const char* currentInputName = nullptr;

}  // namespace

void SetCurrentInputName(const char* name) { currentInputName = name; }

// Flushes stderr before abort, since abort need not flush open streams, so the whole report
// reaches the log.
void BrokenInvariant(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "\nbroken invariant: %s\n  at %s:%d\n", condition, file, line);
  if (currentInputName != nullptr) std::fprintf(stderr, "  input: %s\n", currentInputName);
  std::fflush(stderr);
  std::abort();
}

}  // namespace vorlane::fuzz
