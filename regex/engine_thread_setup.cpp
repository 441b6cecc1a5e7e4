// SPDX-License-Identifier: MIT
#include "regex/engine_thread_setup.h"

namespace vorlane {
namespace {

// The count is kept per thread, so a tear-down on a thread other than its set-up's leaves both
// threads' counts off by one.
thread_local int setUpCount = 0;

}  // namespace

void SetUpEngineThread() { ++setUpCount; }

void TearDownEngineThread() { --setUpCount; }

int EngineThreadSetUpCount() { return setUpCount; }

}  // namespace vorlane
