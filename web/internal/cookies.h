// SPDX-License-Identifier: MIT
#pragma once

#include "common/text_types.h"

namespace vorlane {

Text CookiesFromHeaders(const Text& headerBlock);
// Writes both arguments: `cookies` the merged string, `newCookies` itself without spaces.
Text MergeCookies(Text& cookies, Text& newCookies);
Text CookieName(const Text& pair);
bool HasCookieName(const TextList& pairs, const Text& name);
Text JoinDistinct(const Text& text, const Text& separator);
int IndexInList(const TextList& list, const Text& item);

}  // namespace vorlane
