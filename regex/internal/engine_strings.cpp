// SPDX-License-Identifier: MIT
#include "regex/internal/engine_strings.h"

#include <optional>
#include <utility>

#include "encoding/code_page.h"

namespace vorlane {
namespace {

// The units with their terminator, or nothing when the conversion failed. The conversions reserve
// the room for it: the page is not moved.
std::u16string Terminated(std::optional<std::u16string> units) {
  if (!units) return {};
  units->push_back(u'\0');
  return std::move(*units);
}

}  // namespace

std::u16string SearchedEngineString(const Text& text) {
  return Terminated(MultiByteToUtf16(text, kCodePageGbk));
}

std::u16string SearchedEngineString(Text&& text) {
  return Terminated(MoveGbkToUtf16(std::move(text)));
}

std::u16string EngineStringOfText(const Text& text) { return GbkToUtf16(text); }

Text TextOfEngineString(std::u16string_view units) { return Utf16ToMultiByte(units, kCodePageGbk); }

}  // namespace vorlane
