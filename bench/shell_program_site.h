// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

#include "bench/bare_curl_fetch.h"
#include "testsupport/test_http_server.h"

namespace vorlane::bench {

// The site the whole-program benchmark harvests. Every listing page links the same 1,000
// advertisements: "/list" ones with short contact names, "/giantlist" ones whose name runs on for
// 200,000 characters. Advertisements are at "/ad/<id>.html" and "/giant/<id>.html".
inline constexpr int kSiteLinks = 1000;
inline constexpr int kGiantNameCharacters = 200'000;

void AddProgramSiteRoutes(test::TestHttpServer& server);

// The baseline beside the workers: each of `threads` threads fetches the site's first "/list"
// page and its advertisements straight through libcurl, as a worker does, and at the workers'
// priority, so that both are scheduled alike beside the site's server at normal priority. The
// pages fetched, of threads * (kSiteLinks + 1). `afterAdvertisement`, when given, runs on the
// fetching thread after each advertisement, where a worker hands over its row.
long BareFetchRound(const std::string& origin, const BareCurlShare& share, int threads,
                    const std::function<void()>& afterAdvertisement = {},
                    BareConnection connection = BareConnection::kFresh);

}  // namespace vorlane::bench
