// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <vector>

#include "common/text_types.h"

// Slow, plain versions of the text operations, written straight from their definitions: the
// real ones take shortcuts (memchr, Knuth-Morris-Pratt, remembered character starts) whose
// mistakes would only show on odd inputs, so the fuzz targets compare the two.
namespace vorlane::fuzz::model {

// Which byte indexes begin a character: a byte of 0x80 or above followed by another byte begins
// a two-byte character.
std::vector<bool> CharStarts(const Text& text);

int FindText(const Text& text, const Text& part, int start, bool ignoreCase);
int FindLast(const Text& text, const Text& part, std::optional<int> before, bool ignoreCase);
Text TextLeft(const Text& text, int n);
Text TextRight(const Text& text, int n);
Text TextMid(const Text& text, int start, int n);
Text ToLowerAscii(const Text& text);
Text TrimSpaces(const Text& text);
Text RemoveSpaces(const Text& text);
Text ReplaceText(const Text& text, const Text& part, const Text& replacement, bool ignoreCase);
TextList SplitText(const Text& text, const Text& separator);
int TextToInt(const Text& text);
Text TextBetween(const Text& text, const Text& startMarker, const Text& endMarker, int start,
                 bool ignoreCase);
Text HeaderValue(const Text& headerLine);

}  // namespace vorlane::fuzz::model
