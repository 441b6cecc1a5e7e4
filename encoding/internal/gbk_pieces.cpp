// SPDX-License-Identifier: MIT
#include "encoding/internal/gbk_pieces.h"

#include <algorithm>
#include <utility>

#include "encoding/internal/gbk_decoding.h"

namespace vorlane {

std::size_t GbkCharacterBoundaryFrom(std::string_view bytes, std::size_t from) {
  // The loop starts at 2 at least, because each test reads the two bytes before `end`.
  for (std::size_t end = std::max<std::size_t>(from, 2); end <= bytes.size(); ++end) {
    const auto last = static_cast<unsigned char>(bytes[end - 1]);
    const auto beforeLast = static_cast<unsigned char>(bytes[end - 2]);
    if (last < 0x40 && beforeLast < 0x81) return end;
  }
  return std::string_view::npos;
}

bool DecodeGbkInPieces(IcuConverter& gbk, Text&& text, std::u16string& units,
                       const GbkPieceSizes& sizes) {
  Text owned = std::move(text);
  // Leaves the caller's text defined as empty, whatever the move left in it.
  text.clear();
  // For example, 9 MiB with 6 pieces gives 1.5 MiB pieces; zero pieces counts as one.
  const std::size_t pieceSize =
      std::max<std::size_t>(owned.size() / std::max<std::size_t>(sizes.pieces, 1), 1);
  while (owned.size() > sizes.wholeConversionBytes && owned.size() > pieceSize) {
    const std::size_t end = GbkCharacterBoundaryFrom(owned, pieceSize);
    // With no inner boundary, the rest is decoded in one go below.
    if (end == std::string_view::npos || end == owned.size()) break;
    if (!DecodeGbk(gbk, std::string_view(owned).substr(0, end), units)) return false;
    // Copying the rest and swapping it in gives back the decoded piece's bytes.
    Text rest(owned, end);
    owned.swap(rest);
  }
  return DecodeGbk(gbk, owned, units);
}

}  // namespace vorlane
