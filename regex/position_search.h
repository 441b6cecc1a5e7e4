// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include "common/text_types.h"

namespace vorlane {

// The 0-based byte position of a match's (or group's) text in the GBK form of the searched text,
// as the object has always reported it: the match's start in UTF-16 units is taken as a 1-based
// byte position without translation, the GBK text is walked from there a character at a time
// (a byte of 0x80 or more pairs with the next one, even out of step), and the first place where
// `needle` stands gives the position. -2 when it is not found or the start lies beyond the text;
// an empty needle stands at 0 whenever the start lies inside it.
int FindMatchPosition(const Text& haystack, std::size_t firstIndex, const Text& needle);

}  // namespace vorlane
