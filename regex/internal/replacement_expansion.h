// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace vorlane {

// Appends the replacement for one match to `out`, expanding its references:
// $1..$99 a group (empty when it took no part), $& the match, $` the text before it, $' the text
// after it, $$ a dollar sign. A reference to a group the pattern does not have stays literal.
// `offsets` holds start and end of the match, then of each group (SIZE_MAX when unset).
// False, with `out` cut short, when `out` would grow beyond `maxSize` units: $` and $' can make
// a replaced text the square of the subject's length.
bool AppendReplacement(std::u16string& out, std::u16string_view replacement,
                       std::u16string_view subject, std::span<const std::size_t> offsets,
                       std::size_t maxSize);

// Appends `piece` to `out` unless `out` would grow beyond `maxSize` units; false then.
bool AppendWithin(std::u16string& out, std::u16string_view piece, std::size_t maxSize);

}  // namespace vorlane
