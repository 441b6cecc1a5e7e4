// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "common/text_types.h"

namespace vorlane {

// Byte positions count from 1; -1 means not found. Searches try a match only where a GBK
// character begins (a byte >= 0x80 followed by a non-zero byte starts a two-byte character).
int FindText(const Text& text, const Text& part, int start = 0, bool ignoreCase = false);
int FindLast(const Text& text, const Text& part, std::optional<int> before = std::nullopt,
             bool ignoreCase = false);
Text TextLeft(const Text& text, int n);
Text TextRight(const Text& text, int n);
Text TextMid(const Text& text, int start, int n);
Text ToLowerAscii(const Text& text);
Text TrimSpaces(const Text& text);
Text RemoveSpaces(const Text& text);
Text ReplaceText(const Text& text, const Text& part, const Text& replacement = {},
                 bool ignoreCase = false);
TextList SplitText(const Text& text, const Text& separator);
int TextToInt(const Text& text);

// The text between the first start marker and the first end marker after it ("#引号" in a
// marker stands for a double quote).
Text TextBetween(const Text& text, const Text& startMarker, const Text& endMarker, int start = 0,
                 bool ignoreCase = false);

// The trimmed text after the first colon of a header line.
Text HeaderValue(const Text& headerLine);

}  // namespace vorlane
