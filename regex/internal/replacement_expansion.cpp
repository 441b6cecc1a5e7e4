// SPDX-License-Identifier: MIT
#include "regex/internal/replacement_expansion.h"

#include <algorithm>

#include "regex/internal/match_collection.h"

namespace vorlane {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The group a `$` at `at` refers to and how many digits name it; 0 digits when none does.
// Two digits win when they name an existing group, else one digit does.
struct GroupReference {
  std::size_t group = 0;
  std::size_t digits = 0;
};

// Worked example: for "$12" with five groups the two-digit 12 is too large, so this returns group
// 1 with one digit and the '2' is copied as text. With twelve groups it returns group 12 with two
// digits. "$0" names no group here and returns zero digits.
GroupReference ReadGroupReference(std::u16string_view replacement, std::size_t at,
                                  std::size_t groupCount) {
  if (at + 1 >= replacement.size() || !IsDigit(replacement[at + 1])) return {};
  const std::size_t first = replacement[at + 1] - u'0';
  if (at + 2 < replacement.size() && IsDigit(replacement[at + 2])) {
    const std::size_t two = first * 10 + (replacement[at + 2] - u'0');
    if (two >= 1 && two <= groupCount) return {two, 2};
  }
  if (first >= 1 && first <= groupCount) return {first, 1};
  return {};
}

}  // namespace

bool AppendWithin(std::u16string& out, std::u16string_view piece, std::size_t maxSize) {
  // The first test keeps maxSize - out.size() from wrapping below zero. Subtracting, instead of
  // adding the two sizes, cannot overflow.
  if (out.size() > maxSize || piece.size() > maxSize - out.size()) return false;
  out.append(piece);
  return true;
}

bool AppendReplacement(std::u16string& out, std::u16string_view replacement,
                       std::u16string_view subject, std::span<const std::size_t> offsets,
                       std::size_t maxSize) {
  // Offsets come in start/end pairs, and the first pair is the whole match, so six offsets give
  // two groups. An empty span gives none.
  const std::size_t groupCount = offsets.size() / 2 > 0 ? offsets.size() / 2 - 1 : 0;
  const std::size_t matchStart = offsets.size() >= 2 ? offsets[0] : 0;
  const std::size_t matchEnd = offsets.size() >= 2 ? offsets[1] : 0;
  std::size_t at = 0;
  while (at < replacement.size()) {
    const std::size_t dollar = replacement.find(u'$', at);
    // A `$` as the last unit has nothing to name, so it is copied along with the rest of the text.
    if (dollar == std::u16string_view::npos || dollar + 1 >= replacement.size()) {
      return AppendWithin(out, replacement.substr(at), maxSize);
    }
    std::u16string_view piece;
    const char16_t next = replacement[dollar + 1];
    std::size_t after = dollar + 2;
    if (next == u'$') {
      piece = u"$";
    } else if (next == u'&') {
      piece = OffsetSpan(subject, offsets, 0);
    } else if (next == u'`') {
      // std::min keeps substr from throwing when an offset lies past the end of the subject.
      piece = subject.substr(0, std::min(matchStart, subject.size()));
    } else if (next == u'\'') {
      piece = subject.substr(std::min(matchEnd, subject.size()));
    } else if (const GroupReference ref = ReadGroupReference(replacement, dollar, groupCount);
               ref.digits > 0) {
      piece = OffsetSpan(subject, offsets, 2 * ref.group);
      after = dollar + 1 + ref.digits;
    } else {
      // An unknown form such as "$x" or "$0" emits the dollar sign and resumes just after it, so
      // the next unit is copied as text.
      piece = u"$";
      after = dollar + 1;
    }
    // The literal text before the `$` goes first. On failure `out` keeps whatever fit.
    if (!AppendWithin(out, replacement.substr(at, dollar - at), maxSize) ||
        !AppendWithin(out, piece, maxSize)) {
      return false;
    }
    at = after;
  }
  return true;
}

}  // namespace vorlane
