// SPDX-License-Identifier: MIT
// The text operations and helpers against their plain models, on texts, parts, positions and
// counts chosen by the fuzzer. Input: settings (counted), text, part, a third text (replacement,
// end marker), zero-separated; a dial can make the text a piece repeated many times over.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/text_model.h"
#include "web/internal/text_ops.h"

namespace vorlane::fuzz {
namespace {

constexpr std::size_t kMaxText = 1 << 14;
// The plain searches compare the part at every position: beyond this much work they would take
// seconds, and only the real operations run.
constexpr std::size_t kMaxModelWork = std::size_t{1} << 22;

// A position or count near the ends of the text, or anywhere in the int range.
int PositionDial(Dials& dials, std::size_t textSize) {
  const int offset = dials.Small();
  switch (dials.Byte() % 4) {
    case 0:
      return offset;
    case 1:
      return static_cast<int>(textSize) + offset;
    case 2:
      return offset < 0 ? INT32_MIN - offset - 1 : INT32_MAX - offset;
    default:
      return static_cast<int>(dials.Below(textSize + 2));
  }
}

void CheckSearches(const Text& text, const Text& part, Dials& dials) {
  for (const bool ignoreCase : {false, true}) {
    const int start = PositionDial(dials, text.size());
    FUZZ_CHECK(FindText(text, part, start, ignoreCase) ==
               model::FindText(text, part, start, ignoreCase));
    FUZZ_CHECK(FindLast(text, part, std::nullopt, ignoreCase) ==
               model::FindLast(text, part, std::nullopt, ignoreCase));
    const int before = PositionDial(dials, text.size());
    FUZZ_CHECK(FindLast(text, part, before, ignoreCase) ==
               model::FindLast(text, part, before, ignoreCase));
  }
}

void CheckCuts(const Text& text, Dials& dials) {
  const int n = PositionDial(dials, text.size());
  const int start = PositionDial(dials, text.size());
  FUZZ_CHECK(TextLeft(text, n) == model::TextLeft(text, n));
  FUZZ_CHECK(TextRight(text, n) == model::TextRight(text, n));
  FUZZ_CHECK(TextMid(text, start, n) == model::TextMid(text, start, n));
}

void CheckSpacesAndCase(const Text& text) {
  const Text lower = ToLowerAscii(text);
  FUZZ_CHECK(lower == model::ToLowerAscii(text));
  FUZZ_CHECK(ToLowerAscii(lower) == lower);
  const Text trimmed = TrimSpaces(text);
  FUZZ_CHECK(trimmed == model::TrimSpaces(text));
  FUZZ_CHECK(TrimSpaces(trimmed) == trimmed);
  const Text removed = RemoveSpaces(text);
  FUZZ_CHECK(removed == model::RemoveSpaces(text));
  FUZZ_CHECK(RemoveSpaces(removed) == removed);
  FUZZ_CHECK(TextToInt(text) == model::TextToInt(text));
}

void CheckReplaceAndSplit(const Text& text, const Text& part, const Text& replacement) {
  for (const bool ignoreCase : {false, true}) {
    FUZZ_CHECK(ReplaceText(text, part, replacement, ignoreCase) ==
               model::ReplaceText(text, part, replacement, ignoreCase));
  }
  const TextList pieces = SplitText(text, part);
  FUZZ_CHECK(pieces == model::SplitText(text, part));
  // The pieces and the separators between them give the text back, less a final separator.
  if (!part.empty() && !pieces.empty()) {
    Text joined = pieces.front();
    for (std::size_t i = 1; i < pieces.size(); ++i) joined += part + pieces[i];
    FUZZ_CHECK(joined == text || joined + part == text);
  }
}

void CheckHelpers(const Text& text, const Text& startMarker, const Text& endMarker, Dials& dials) {
  FUZZ_CHECK(TextBetween(text, startMarker, endMarker) ==
             model::TextBetween(text, startMarker, endMarker, 0, false));
  const int start = PositionDial(dials, text.size());
  const bool ignoreCase = dials.Flag();
  const Text between = TextBetween(text, startMarker, endMarker, start, ignoreCase);
  FUZZ_CHECK(between == model::TextBetween(text, startMarker, endMarker, start, ignoreCase));
  FUZZ_CHECK(between.size() <= text.size());
  FUZZ_CHECK(HeaderValue(text) == model::HeaderValue(text));
}

}  // namespace
}  // namespace vorlane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlane;
  using namespace vorlane::fuzz;
  FuzzFields fields(data, size);
  Dials dials(fields.NextCounted());
  Text text = fields.Next();
  const Text part = fields.Next();
  const Text third = fields.Next();
  text = Repeated(text, dials.Repeats(), kMaxText);
  const bool modelAffordable =
      text.size() * (std::max(part.size(), third.size()) + 1) <= kMaxModelWork;
  CheckCuts(text, dials);
  CheckSpacesAndCase(text);
  if (modelAffordable) {
    CheckSearches(text, part, dials);
    CheckReplaceAndSplit(text, part, third);
    CheckHelpers(text, part, third, dials);
  } else {
    // Still run, for the sanitizers and the time limit.
    (void)FindText(text, part, dials.Small(), dials.Flag());
    (void)FindLast(text, part, dials.Small(), dials.Flag());
    (void)ReplaceText(text, part, third, dials.Flag());
    (void)SplitText(text, part);
    (void)TextBetween(text, part, third, dials.Small(), dials.Flag());
  }
  return 0;
}
