// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/text_types.h"
#include "encoding/internal/icu_converter.h"

namespace vorlane {

// How a consumed GBK text is cut. Texts up to `wholeConversionBytes` are converted in one go: a
// page of a few megabytes held twice over is nothing, and each cut costs a copy of what is left.
// Longer ones are cut in `pieces` pieces of equal size; what is left is copied once a piece is
// converted, so that the piece's bytes are given back. The peak is the units so far, the text and
// the copy: at most (2 + 1/pieces) times an ASCII text's size, for (pieces - 1) / 2 copies of the
// text in all (pieces that shrank by an equal share each time would cost more copies for the same
// peak).
struct GbkPieceSizes {
  std::size_t wholeConversionBytes = std::size_t{4} << 20;
  std::size_t pieces = 6;
};

// The first place at or after `from` where GBK decoding is between characters whichever way the
// bytes before it were read: right after a byte below 0x40 (never a trail byte, so a character of
// its own) that follows a byte below 0x81 (never a lead byte). npos when there is none.
std::size_t GbkCharacterBoundaryFrom(std::string_view bytes, std::size_t from);

// Appends the units of `text` (read whole, zero bytes included) to `units`, as one Decode of it
// would, consuming `text` piece by piece. False when the converter refuses a piece.
bool DecodeGbkInPieces(IcuConverter& gbk, Text&& text, std::u16string& units,
                       const GbkPieceSizes& sizes = {});

}  // namespace vorlane
