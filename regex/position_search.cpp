// SPDX-License-Identifier: MIT
#include "regex/position_search.h"

#include <climits>

namespace vorlane {
namespace {

constexpr int kNotFound = -2;  // the search's -1, less one

std::size_t CharLengthAt(const Text& text, std::size_t at) {
  return static_cast<unsigned char>(text[at]) >= 0x80 ? 2 : 1;
}

}  // namespace

int FindMatchPosition(const Text& haystack, std::size_t firstIndex, const Text& needle) {
  // The index counts from 1, so 0 and 1 both start at byte 0; index 5 starts at byte 4.
  const std::size_t startOffset = firstIndex == 0 ? 0 : firstIndex - 1;
  if (startOffset >= haystack.size()) return kNotFound;
  if (needle.empty()) return 0;
  // Stepping two bytes past a lead byte means a needle beginning at a trail byte is never found.
  // compare clamps at the text's end, so a needle running past it never matches.
  for (std::size_t at = startOffset; at < haystack.size(); at += CharLengthAt(haystack, at)) {
    if (haystack.compare(at, needle.size(), needle) == 0) {
      // A position that an int cannot hold is reported as not found.
      return at > static_cast<std::size_t>(INT_MAX) ? kNotFound : static_cast<int>(at);
    }
  }
  return kNotFound;
}

}  // namespace vorlane
