// SPDX-License-Identifier: MIT
#include "export/internal/cell_text.h"

#include <algorithm>

#include "common/utf16.h"
#include "encoding/code_page.h"

namespace vorlane {

// Only bytes below 0x80 count; an empty text counts as ASCII, since all_of holds over no elements.
bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::u16string CellTextUnits(std::string_view gbkText) {
  std::u16string units;
  if (IsAscii(gbkText)) {
    units.assign(gbkText.begin(), gbkText.end());
  } else {
    units = GbkToUtf16(gbkText);
  }
  if (units.size() > kMaxCellCharacters) {
    std::size_t cut = kMaxCellCharacters;
    // A high surrogate at the cut would lose its low half, so it is dropped too and the text keeps
    // 32,766 units.
    if (IsHighSurrogate(units[cut - 1])) --cut;
    units.resize(cut);
  }
  return units;
}

CellTextShape ShapeOfCellText(std::string_view gbkText) {
  // Each ASCII byte is one unit, so the capped byte count equals CellTextUnits' length without
  // converting.
  if (IsAscii(gbkText)) return {std::min(gbkText.size(), kMaxCellCharacters), true};
  const std::u16string units = CellTextUnits(gbkText);
  const bool compressed =
      std::all_of(units.begin(), units.end(), [](char16_t unit) { return unit < 0x100; });
  return {units.size(), compressed};
}

}  // namespace vorlane
