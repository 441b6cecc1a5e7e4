// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "encoding/internal/icu_converter.h"

namespace vorlane {

// Runs of at least this many ASCII bytes are widened without the converter. Each call of the
// converter costs a few hundred instructions before its first byte, against some twenty a byte
// inside it, so short runs between Chinese characters stay with it.
inline constexpr std::size_t kGbkAsciiRun = 24;

// Appends the units of GBK `bytes` (read whole, zero bytes included) to `units`, as one
// `gbk.Decode(bytes, units)` would. A byte below 0x80 where a character starts is that character
// in GBK, so the runs of ASCII that start at a place where decoding is surely between characters
// are widened here; the converter decodes the rest. False when the converter refuses a part.
bool DecodeGbk(IcuConverter& gbk, std::string_view bytes, std::u16string& units,
               std::size_t asciiRun = kGbkAsciiRun);

}  // namespace vorlane
