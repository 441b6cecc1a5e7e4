// SPDX-License-Identifier: MIT
#pragma once

#include <netinet/in.h>

namespace vorlane::test {

// 127.0.0.1 at `port`; port 0 lets bind pick a free one.
sockaddr_in LoopbackAddress(int port);

// A port on 127.0.0.1 that was free a moment ago: bound by the system, then released. Nothing
// listens there until someone binds it again (0 when none could be had).
int FreeLoopbackPort();

}  // namespace vorlane::test
