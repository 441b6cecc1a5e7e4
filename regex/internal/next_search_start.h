// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "common/utf16.h"
#include "regex/internal/utf8_subject.h"

namespace vorlane {

// How many units the character at `at` takes: a whole surrogate pair in UTF-16, a whole sequence
// in UTF-8; one past the end of the text.
inline std::size_t CharacterUnitsAt(std::u16string_view text, std::size_t at) {
  return at + 1 < text.size() && IsHighSurrogate(text[at]) && IsLowSurrogate(text[at + 1]) ? 2 : 1;
}

inline std::size_t CharacterUnitsAt(std::string_view text, std::size_t at) {
  return at < text.size() ? Utf8Length(static_cast<unsigned char>(text[at])) : 1;
}

// Where a global search goes on after a match, the same for PCRE2's loop over UTF-16 units and
// RE2's over UTF-8 bytes: at the end of a match, or one character further after an empty one,
// never at the same place again.
template <typename Unit>
std::size_t NextSearchStart(std::basic_string_view<Unit> text, std::size_t searchStart,
                            std::size_t matchStart, std::size_t matchEnd) {
  if (matchEnd > matchStart && matchEnd > searchStart) return matchEnd;
  const std::size_t at = std::max(matchEnd, searchStart);
  return at + CharacterUnitsAt(text, at);
}

}  // namespace vorlane
