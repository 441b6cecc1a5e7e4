// SPDX-License-Identifier: MIT
#include "encoding/internal/gbk_composition.h"

#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace vorlane {
namespace {

using Traits = std::char_traits<char16_t>;

// Longer runs are left uncomposed: canonical ordering of marks is quadratic in the length of a
// run, and real text never holds more than a few marks on one base.
constexpr std::size_t kMaxComposedRunUnits = 32;

// ICU's shared NFC instance: owned by ICU, never closed; nullptr if its data is missing.
const UNormalizer2* Nfc() {
  static const UNormalizer2* const nfc = [] {
    UErrorCode error = U_ZERO_ERROR;
    const UNormalizer2* instance = unorm2_getNFCInstance(&error);
    return U_SUCCESS(error) ? instance : nullptr;
  }();
  return nfc;
}

// True when `codePoint` may combine with what stands before it, as a combining mark does.
bool JoinsPrevious(const UNormalizer2* nfc, UChar32 codePoint) {
  return codePoint >= 0x300 && !unorm2_hasBoundaryBefore(nfc, codePoint);
}

// The end of the combining marks that stand from `start` on (`start` itself when none do).
std::size_t MarksEnd(const UNormalizer2* nfc, std::u16string_view units, std::size_t start) {
  std::size_t end = start;
  while (end < units.size()) {
    std::size_t next = end;
    UChar32 codePoint = 0;
    U16_NEXT(units.data(), next, units.size(), codePoint);
    if (!JoinsPrevious(nfc, codePoint)) break;
    end = next;
  }
  return end;
}

std::u16string Normalized(const UNormalizer2* nfc, std::u16string_view run) {
  std::u16string composed(run.size() * 3, u'\0');  // NFC grows a text by at most three times
  UErrorCode error = U_ZERO_ERROR;
  const int32_t length =
      unorm2_normalize(nfc, run.data(), static_cast<int32_t>(run.size()), composed.data(),
                       static_cast<int32_t>(composed.size()), &error);
  if (U_FAILURE(error)) return std::u16string(run);
  composed.resize(static_cast<std::size_t>(length));
  return composed;
}

// The composed form of a base with its marks when composing joined something and GBK has the
// resulting first character; the run unchanged otherwise, so each part converts on its own.
std::u16string ComposedIfGbkHasIt(const UNormalizer2* nfc, std::u16string_view run,
                                  IcuConverter& gbk) {
  if (run.size() > kMaxComposedRunUnits) return std::u16string(run);
  std::u16string composed = Normalized(nfc, run);
  const int32_t runCodePoints = u_countChar32(run.data(), static_cast<int32_t>(run.size()));
  const int32_t composedCodePoints =
      u_countChar32(composed.data(), static_cast<int32_t>(composed.size()));
  if (composed.empty() || composedCodePoints >= runCodePoints || composed.size() > run.size()) {
    return std::u16string(run);
  }
  std::size_t index = 0;
  UChar32 first = 0;
  U16_NEXT(composed.data(), index, composed.size(), first);
  return gbk.CanEncode(static_cast<char32_t>(first)) ? composed : std::u16string(run);
}

}  // namespace

void ComposeMarkRunsForGbk(std::u16string& units, IcuConverter& gbk) {
  const UNormalizer2* nfc = Nfc();
  if (nfc == nullptr) return;
  // Rewritten in place: a composed run is never longer than the run, so writing stays behind
  // reading, and nothing moves until the first run that composes.
  std::size_t write = 0;
  std::size_t previousWrite = 0;  // where the code point before `read` was written
  std::size_t read = 0;
  while (read < units.size()) {
    const std::size_t start = read;
    UChar32 codePoint = 0;
    U16_NEXT(units.data(), read, units.size(), codePoint);
    if (start > 0 && JoinsPrevious(nfc, codePoint)) {
      const std::size_t marksEnd = MarksEnd(nfc, units, read);
      std::u16string run = units.substr(previousWrite, write - previousWrite);
      run.append(units, start, marksEnd - start);
      const std::u16string composed = ComposedIfGbkHasIt(nfc, run, gbk);
      Traits::copy(units.data() + previousWrite, composed.data(), composed.size());
      write = previousWrite + composed.size();
      read = marksEnd;
    } else {
      previousWrite = write;
      if (write != start) Traits::move(units.data() + write, units.data() + start, read - start);
      write += read - start;
    }
  }
  units.resize(write);
}

}  // namespace vorlane
