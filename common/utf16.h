// SPDX-License-Identifier: MIT
#pragma once

namespace vorlane {

// The halves of a UTF-16 surrogate pair: a high surrogate (0xD800..0xDBFF) followed by a low one
// (0xDC00..0xDFFF) stands for one character beyond the Basic Multilingual Plane.
constexpr bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Either half: written as one mask test, so that a loop over many units vectorizes.
constexpr bool IsSurrogate(char16_t unit) { return (unit & 0xF800) == 0xD800; }

}  // namespace vorlane
