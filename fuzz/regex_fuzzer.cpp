// SPDX-License-Identifier: MIT
// The regular-expression object: pattern, text, options and replacement chosen by the fuzzer,
// then every read-back operation. The text is a head followed by a piece repeated as often as a
// dial says (up to 512 KB), since searches only turn slow on texts of a few hundred
// kilobytes. Input: settings (counted), pattern, head, piece, replacement, zero-separated.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "encoding/code_page.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "regex/regex_object.h"

namespace vorlane::fuzz {
namespace {

constexpr std::size_t kMaxText = 1 << 19;
// Beyond this the checks read fewer positions (each one converts the whole searched text), so
// that the time an input takes is the object's own.
constexpr std::size_t kLargeText = 1 << 16;

std::optional<bool> OptionDial(Dials& dials) {
  const std::uint8_t b = dials.Byte();
  if ((b & 2) == 0) return std::nullopt;
  return (b & 1) != 0;
}

bool IsAscii(const Text& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

// A position read back with a match text: -2 when not found, else where that text stands in the
// GBK form of the searched text.
void CheckPosition(const Text& haystack, const Text& needle, int position) {
  FUZZ_CHECK(position >= -2 && position != -1);
  if (position >= 0) {
    FUZZ_CHECK(static_cast<std::size_t>(position) <= haystack.size());
    FUZZ_CHECK(haystack.compare(static_cast<std::size_t>(position), needle.size(), needle) == 0);
  }
}

// Indexes worth reading: both ends of the collection, just outside it, and one the fuzzer picks.
std::vector<int> IndexesToRead(int count, Dials& dials) {
  std::vector<int> indexes = {0,
                              1,
                              2,
                              count / 2,
                              count - 1,
                              count,
                              count + 1,
                              -1,
                              INT_MAX,
                              INT_MIN,
                              static_cast<int>(dials.Below(std::size_t(count) + 2))};
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  return indexes;
}

void CheckReadBack(const RegexObject& regex, bool created, const Text& haystack, Dials& dials) {
  const bool large = haystack.size() > kLargeText;
  const int count = regex.MatchCount();
  FUZZ_CHECK(count >= 0);
  if (!created) FUZZ_CHECK(count == 0);
  const int groups = regex.SubMatchCount();
  FUZZ_CHECK(groups >= 0);
  if (count == 0) FUZZ_CHECK(groups == 0);
  for (const int match : IndexesToRead(count, dials)) {
    const bool inRange = match >= 1 && match <= count;
    const Text text = regex.MatchText(match);
    if (!inRange) FUZZ_CHECK(text.empty());
    if (!large || match == 1 || match == count + 1) {
      int position = INT_MIN;
      FUZZ_CHECK(regex.MatchText(match, &position) == text);
      CheckPosition(haystack, text, position);
      if (!inRange) FUZZ_CHECK(position == (haystack.empty() ? -2 : 0));
    }
    for (const int group : IndexesToRead(groups, dials)) {
      const Text sub = regex.SubMatchText(match, group);
      if (!inRange || group < 1 || group > groups) FUZZ_CHECK(sub.empty());
      // A position costs a pass over the whole text: read it for the first match only.
      if (match != 1 || large) continue;
      int subPosition = INT_MIN;
      FUZZ_CHECK(regex.SubMatchText(match, group, &subPosition) == sub);
      CheckPosition(haystack, sub, subPosition);
    }
  }
}

}  // namespace
}  // namespace vorlane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlane;
  using namespace vorlane::fuzz;
  FuzzFields fields(data, size);
  Dials dials(fields.NextCounted(), ScaleOf(data, size));
  const Text pattern = fields.Next();
  Text text = fields.Next();
  text += Repeated(fields.Next(), dials.Repeats(), kMaxText);
  const Text replacement = fields.Next();
  const std::optional<bool> caseSensitive = OptionDial(dials);
  const std::optional<bool> multiline = OptionDial(dials);
  const std::optional<bool> global = OptionDial(dials);
  const std::optional<bool> quoteMarker = OptionDial(dials);

  RegexObject regex;
  FUZZ_CHECK(regex.MatchCount() == 0 && regex.GetPattern().empty() &&
             regex.Replace(replacement).empty() && regex.MatchText(1).empty());
  const bool created = regex.Create(pattern, text, caseSensitive, multiline, global, quoteMarker);
  // Positions are searched in the GBK form of the searched text.
  const Text haystack = WideToGbk(GbkToWide(text));
  CheckReadBack(regex, created, haystack, dials);
  if (!global.value_or(true)) FUZZ_CHECK(regex.MatchCount() <= 1);
  if (IsAscii(pattern)) FUZZ_CHECK(regex.GetPattern() == pattern);
  (void)regex.Replace(replacement);

  // A copy (made or assigned) reads the same; a new search on the original leaves it as it was.
  const RegexObject copy(regex);
  const int count = regex.MatchCount();
  FUZZ_CHECK(copy.MatchCount() == count);
  FUZZ_CHECK(copy.MatchText(count) == regex.MatchText(count));
  RegexObject assigned;
  assigned = copy;
  FUZZ_CHECK(assigned.MatchCount() == count);
  if (haystack.size() <= kLargeText) {
    const bool again = regex.Create(replacement, haystack, caseSensitive, multiline, global);
    CheckReadBack(regex, again, haystack, dials);
    FUZZ_CHECK(copy.MatchCount() == count);
  }
  return 0;
}
