// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "testsupport/test_http_server.h"

namespace vorlane::demo {

// The demo site's routes: listing pages whose links point at `hostAndPort`, advertisements, and
// a 404 page for anything else.
void AddDemoRoutes(test::TestHttpServer& server, const std::string& hostAndPort);

}  // namespace vorlane::demo
