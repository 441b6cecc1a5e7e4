// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "common/text_types.h"

// Plain versions of address splitting and cookie handling, step by step as their definitions
// read and built on the plain text operations, for the fuzz targets to compare with the real
// ones (which keep sets of names and seen pieces to stay linear).
namespace vorlane::fuzz::model {

Text UrlHost(const Text& url, bool rootDomain, bool keepPort, std::optional<int> levels);
int UrlPort(const Text& url);
Text UrlPath(const Text& url);

Text CookiesFromHeaders(const Text& headerBlock);
Text MergeCookies(Text& cookies, Text& newCookies);
Text CookieName(const Text& pair);
Text JoinDistinct(const Text& text, const Text& separator);

}  // namespace vorlane::fuzz::model
