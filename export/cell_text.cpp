// SPDX-License-Identifier: MIT
#include "export/cell_text.h"

#include <algorithm>

#include "encoding/code_page.h"

namespace vorlane {

namespace {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

std::u16string CellTextUnits(std::string_view gbkText) {
  std::u16string units;
  if (IsAscii(gbkText)) {
    // ASCII is the same in GBK and UTF-16: most cells (telephone numbers) need no converter.
    units.assign(gbkText.begin(), gbkText.end());
  } else {
    units = GbkToUtf16(gbkText);
  }
  if (units.size() > kMaxCellCharacters) {
    std::size_t cut = kMaxCellCharacters;
    if (IsHighSurrogate(units[cut - 1])) --cut;
    units.resize(cut);
  }
  return units;
}

}  // namespace vorlane
