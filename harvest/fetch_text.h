// SPDX-License-Identifier: MIT
#pragma once

#include "common/text_types.h"

namespace vorlane {

// The body of a GET of `url` with the default request headers, cookies left to the HTTP layer,
// redirects followed and a direct connection: the bytes before its first zero byte. Every
// failure gives the empty text.
Text FetchText(const Text& url);

}  // namespace vorlane
