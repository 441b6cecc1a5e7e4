// SPDX-License-Identifier: MIT
#include "regex/internal/engine_strings.h"

#include <optional>
#include <utility>

#include "encoding/code_page.h"

namespace vorlane {

std::u16string SearchedEngineString(const Text& text) {
  std::optional<std::u16string> units = MultiByteToUtf16(text, kCodePageGbk);
  if (!units) return {};
  units->push_back(u'\0');  // the room for it is reserved: the page is not moved
  return std::move(*units);
}

std::u16string SearchedEngineString(Text&& text) {
  std::optional<std::u16string> units = MoveGbkToUtf16(std::move(text));
  if (!units) return {};
  units->push_back(u'\0');  // reserved as well
  return std::move(*units);
}

std::u16string EngineStringOfText(const Text& text) { return GbkToUtf16(text); }

Text TextOfEngineString(std::u16string_view units) { return Utf16ToMultiByte(units, kCodePageGbk); }

}  // namespace vorlane
