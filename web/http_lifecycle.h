// SPDX-License-Identifier: MIT
#pragma once

namespace vorlane {

// Once per process, before any thread makes a request.
void HttpGlobalInit();

// For the end of the program: every transfer in flight ends at once, and so does every later one.
void AbortAllTransfers();

}  // namespace vorlane
