// SPDX-License-Identifier: MIT
#include "shell/gbk_display_text.h"

#include "encoding/code_page.h"
#include "encoding/wide_text.h"

namespace vorlane {

// Through the program's own converter, so that the window shows a cell exactly as the export
// writes it (a byte that does not decode is a `?` in both).
QString DisplayTextFromGbk(const Text& text) {
  if (text.empty()) return {};
  const std::u16string units = UnitsOfWide(GbkToWide(text));
  return QString::fromUtf16(units.data(), qsizetype(units.size()));
}

Text GbkFromDisplayText(const QString& text) {
  if (text.isEmpty()) return {};
  Bytes wide;
  AppendUnits(wide, std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                        std::size_t(text.size())));
  return WideToGbk(wide);
}

}  // namespace vorlane
