// SPDX-License-Identifier: MIT
#pragma once

#include "testsupport/test_http_server.h"

namespace vorlane::bench {

// The site the whole-program benchmark harvests. Every listing page links the same 1,000
// advertisements: "/list" ones with short contact names, "/giantlist" ones whose name runs on for
// 200,000 characters. Advertisements are at "/ad/<id>.html" and "/giant/<id>.html".
inline constexpr int kSiteLinks = 1000;
inline constexpr int kGiantNameCharacters = 200'000;

void AddProgramSiteRoutes(test::TestHttpServer& server);

}  // namespace vorlane::bench
