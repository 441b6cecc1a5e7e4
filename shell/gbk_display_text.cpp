// SPDX-License-Identifier: MIT
#include "shell/gbk_display_text.h"

#include "encoding/code_page.h"

namespace vorlane {

// Through the program's own converter, so that the window shows a cell exactly as the export
// writes it (a byte that does not decode is a `?` in both).
QString DisplayTextFromGbk(const Text& text) {
  if (text.empty()) return {};
  const std::u16string units = GbkToUtf16(text);
  return QString::fromUtf16(units.data(), qsizetype(units.size()));
}

// A character of code page 936 is one or two bytes and decodes to one unit, so the first
// `maxCharacters` characters lie within twice as many bytes; two more bytes let the decoder see
// past the last of them, and whatever it makes of the cut end is left off.
QString DisplayPrefixFromGbk(const Text& text, int maxCharacters) {
  const auto shown = qsizetype(maxCharacters > 0 ? maxCharacters : 0);
  const std::size_t enough = 2 * std::size_t(shown) + 2;
  QString prefix = DisplayTextFromGbk(text.size() > enough ? text.substr(0, enough) : text);
  if (prefix.size() <= shown && text.size() <= enough) return prefix;
  // A pair of surrogates is kept whole or left off whole.
  const qsizetype cut = shown > 0 && prefix.at(shown - 1).isHighSurrogate() ? shown - 1 : shown;
  prefix.truncate(cut);
  prefix += QChar(0x2026);  // …
  return prefix;
}

Text GbkFromDisplayText(const QString& text) {
  if (text.isEmpty()) return {};
  return Utf16ToGbk(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                        std::size_t(text.size())));
}

}  // namespace vorlane
