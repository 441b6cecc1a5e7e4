// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "common/text_types.h"

namespace vorlane {

// Declared here without a body; the kept-connection tests call all three with default arguments to
// split one URL into host, port and path.
Text UrlHost(const Text& url, bool rootDomain = false, bool keepPort = false,
             std::optional<int> levels = std::nullopt);
int UrlPort(const Text& url);
Text UrlPath(const Text& url);

}  // namespace vorlane
