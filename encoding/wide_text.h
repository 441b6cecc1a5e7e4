// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/text_types.h"

namespace vorlane {

// Hands the UTF-16 units of little-endian wide text, up to its first zero unit (all of them when
// it has none), to `piece` a few thousand at a time; the last call has `last` set, and there is
// always one. An odd last byte is not part of any unit and is ignored.
void ForEachUnitPiece(const Bytes& wide,
                      const std::function<void(std::u16string_view units, bool last)>& piece);

// The units of wide text up to its first zero unit, as ForEachUnitPiece reads them.
std::u16string UnitsOfWide(const Bytes& wide);

// Appends `units` to wide text as little-endian byte pairs.
void AppendUnits(Bytes& wide, std::u16string_view units);

}  // namespace vorlane
