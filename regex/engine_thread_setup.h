// SPDX-License-Identifier: MIT
#pragma once

namespace vorlane {

// Per-thread set-up and tear-down around each regular-expression object. The engine needs
// nothing initialised per thread here; the points stay so that the lifecycle is visible and every
// set-up can be seen to meet its tear-down.
void SetUpEngineThread();
void TearDownEngineThread();

// Set-ups on the calling thread not yet torn down.
int EngineThreadSetUpCount();

}  // namespace vorlane
