// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

#include "common/text_types.h"

namespace vorlane {

// "#引号" in GBK. Patterns and markers are written with it where the page has a double quote,
// which a pattern or marker kept as a string constant could not hold as easily.
inline constexpr std::string_view kQuoteMarker = "#\xD2\xFD\xBA\xC5";

// `text` with every quote marker replaced by a double quote: an exact byte match, left to right,
// without overlap, wherever the marker's bytes stand (even after a lone lead byte).
inline Text WithQuoteMarkersReplaced(const Text& text) {
  Text out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (std::size_t found = text.find(kQuoteMarker); found != Text::npos;
       found = text.find(kQuoteMarker, at)) {
    out.append(text, at, found - at);
    out.push_back('"');
    at = found + kQuoteMarker.size();
  }
  out.append(text, at, Text::npos);
  return out;
}

}  // namespace vorlane
