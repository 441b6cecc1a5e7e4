// SPDX-License-Identifier: MIT
#pragma once

namespace vorlane::test {

// A port on 127.0.0.1 that was free a moment ago: bound by the system, then released. Nothing
// listens there until someone binds it again (0 when none could be had).
int FreeLoopbackPort();

}  // namespace vorlane::test
