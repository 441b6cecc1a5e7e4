// SPDX-License-Identifier: MIT
#pragma once

// A broken invariant ends the run the way a sanitizer report does: libFuzzer keeps the input as a
// crash, and a replay fails naming the input it was reading.
namespace vorlane::fuzz {

[[noreturn]] void BrokenInvariant(const char* condition, const char* file, int line);

// The input being replayed, named in the report of a broken invariant (libFuzzer names its own).
void SetCurrentInputName(const char* name);

}  // namespace vorlane::fuzz

#define FUZZ_CHECK(condition) \
  ((condition) ? (void)0 : ::vorlane::fuzz::BrokenInvariant(#condition, __FILE__, __LINE__))
