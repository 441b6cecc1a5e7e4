// SPDX-License-Identifier: MIT
// Fuzzing runs with a tenth of the program's search budget and a sixteenth of its memory cap, and
// with PCRE2's shares on patterns that RE2 also runs so small that RE2 takes over on short
// inputs, so that the takeover is fuzzed at every place. The
// limits work the same at any size, and an input that spends its whole budget now costs 50 ms
// instead of half a second, so the fuzzer tries many more inputs; a search that escapes its
// budget still shows as an input slower than the time-out. Only libFuzzer calls this: the
// corpus replays of the test suite run with the program's own limits.
#include <chrono>

#include "regex/internal/default_search_limits.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  vorlane::SetDefaultSearchLimits({.budget = std::chrono::milliseconds(50),
                                   .memoryCap = 16 * 1024 * 1024,
                                   .workPerAttempt = 16,
                                   .retryWorkToStart = 256});
  return 0;
}
