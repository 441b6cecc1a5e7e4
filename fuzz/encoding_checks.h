// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "common/text_types.h"

// Checks that a text is well formed in its encoding, written from the encodings' own rules so
// that they do not lean on the converters they check.
namespace vorlane::fuzz {

// Every sequence is a shortest form of a scalar value (no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Every high surrogate is followed by a low one and every low one follows a high one.
bool IsWellFormedUtf16(std::u16string_view units);

// Code page 936's byte structure: single bytes up to 0x80 and 0xFF (the euro sign and a
// private-use character in code page 936), lead bytes 0x81 to 0xFE each followed by a trail
// byte 0x40 to 0xFE other than 0x7F.
bool IsGbkStructure(std::string_view bytes);

// The little-endian units of wide text, every one of them (an odd last byte left out).
std::u16string UnitsOf(const Bytes& wide);

}  // namespace vorlane::fuzz
