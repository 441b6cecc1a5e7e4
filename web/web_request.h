// SPDX-License-Identifier: MIT
#pragma once

#include "common/text_types.h"

namespace vorlane {

// One GET (0), POST (1) or HEAD (2) request with browser-like default headers. Returns the body.
// `cookies` is the only parameter whose presence counts: supplied (even empty), the routine
// sends and merges cookies itself; absent, the HTTP layer keeps its own cookie store.
Bytes WebRequest(const Text& url, int method = 0, const Text& postText = {}, Text* cookies = nullptr,
                 Text* returnedCookies = nullptr, const Text& extraHeaders = {},
                 Text* returnedHeaders = nullptr, bool noRedirect = false, const Bytes& postBytes = {},
                 const Text& proxy = {});

}  // namespace vorlane
