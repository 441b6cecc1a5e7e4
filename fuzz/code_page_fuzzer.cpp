// SPDX-License-Identifier: MIT
// The code-page conversions in every direction, with what must hold whatever the bytes: wide
// results are well-formed UTF-16 with one terminator, GBK and UTF-8 results are well formed,
// valid GBK and valid UTF-8 survive a round trip through UTF-16, the one-pass UTF-8 to GBK gives
// the bytes of its two defining steps, and a consumed GBK text converted piece by piece, or with
// its ASCII runs widened apart from the converter, gives the units of one conversion. Input:
// settings (counted), a text read as GBK and as UTF-8, then raw bytes read as wide text (zero
// bytes included).
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "encoding/code_page.h"
#include "encoding/internal/gbk_decoding.h"
#include "encoding/internal/gbk_pieces.h"
#include "encoding/internal/icu_converter.h"
#include "fuzz/encoding_checks.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"

namespace vorlane::fuzz {
namespace {

constexpr std::size_t kMaxText = 1 << 16;
constexpr int kOtherCodePages[] = {1252, 20936, 54936, 1200, -1, 65000, 437};

void CheckWideText(const Bytes& wide) {
  FUZZ_CHECK(wide.size() >= 2 && wide.size() % 2 == 0);
  const std::u16string units = UnitsOf(wide);
  FUZZ_CHECK(units.back() == 0);
  FUZZ_CHECK(units.find(u'\0') == units.size() - 1);
  FUZZ_CHECK(IsWellFormedUtf16(units));
}

std::size_t CountOf(std::u16string_view units, char16_t unit) {
  return static_cast<std::size_t>(std::count(units.begin(), units.end(), unit));
}

// A GBK text that decodes without a substitute anywhere: every character is one that code page
// 936 has.
bool DecodedWhole(const Text& gbk, const Bytes& wide) {
  const std::u16string units = UnitsOf(wide);
  return IsGbkStructure(gbk) &&
         CountOf(units, u'?') == CountOf(std::u16string(gbk.begin(), gbk.end()), u'?') &&
         CountOf(units, u'\x1A') ==
             static_cast<std::size_t>(std::count(gbk.begin(), gbk.end(), '\x1A')) &&
         CountOf(units, u'\xFFFD') == 0;
}

void CheckFromGbk(const Text& gbk) {
  const Bytes wide = GbkToWide(gbk);
  CheckWideText(wide);
  FUZZ_CHECK(MultiByteToWide(gbk, kCodePageGbk) == wide);
  FUZZ_CHECK(MultiByteToWide(gbk, kCodePageAnsi) == wide);
  FUZZ_CHECK(TextToWideBytes(gbk) == (gbk.empty() ? Bytes() : wide));
  FUZZ_CHECK(TextToWideBytes(gbk, true) ==
             (gbk.empty() ? Bytes() : Bytes(wide.begin(), wide.end() - 2)));

  const Text back = WideToGbk(wide);
  const Text backUnitByUnit = WideToMultiByte(wide, kCodePageGbk);
  FUZZ_CHECK(IsGbkStructure(back));
  FUZZ_CHECK(IsGbkStructure(backUnitByUnit));
  const Text asUtf8 = WideToMultiByte(wide, kCodePageUtf8);
  FUZZ_CHECK(IsValidUtf8(asUtf8));
  if (DecodedWhole(gbk, wide)) {
    FUZZ_CHECK(back == gbk);
    FUZZ_CHECK(backUnitByUnit == gbk);
    FUZZ_CHECK(Utf8ToAnsi(asUtf8) == gbk);
  }
}

// The consumed conversion in pieces small enough to cut even a short text many times: the units of
// one conversion of the whole text, wherever the cuts fall.
void CheckGbkInPieces(const Text& gbk, std::size_t pieces) {
  IcuConverter* converter = ThreadConverterFor(kCodePageGbk);
  FUZZ_CHECK(converter != nullptr);
  std::u16string whole;
  FUZZ_CHECK(converter->Decode(gbk, whole));
  std::u16string inPieces;
  FUZZ_CHECK(DecodeGbkInPieces(*converter, Text(gbk), inPieces, {0, pieces}));
  FUZZ_CHECK(inPieces == whole);
  // ASCII runs widened apart from the converter, from runs of one byte up.
  for (const std::size_t asciiRun : {std::size_t{1}, kGbkAsciiRun}) {
    std::u16string widened;
    FUZZ_CHECK(DecodeGbk(*converter, gbk, widened, asciiRun));
    FUZZ_CHECK(widened == whole);
  }
}

void CheckFromUtf8(const Text& utf8) {
  const Bytes wide = MultiByteToWide(utf8);
  CheckWideText(wide);
  const Text gbk = Utf8ToAnsi(utf8);
  FUZZ_CHECK(gbk == WideToMultiByte(wide, kCodePageGbk));
  FUZZ_CHECK(IsGbkStructure(gbk));
  const Text again = WideToMultiByte(wide, kCodePageUtf8);
  FUZZ_CHECK(IsValidUtf8(again));
  if (IsValidUtf8(utf8)) FUZZ_CHECK(again == utf8);
}

void CheckFromWide(const Bytes& raw) {
  const Text gbk = WideToGbk(raw);
  FUZZ_CHECK(IsGbkStructure(gbk));
  const std::u16string allUnits = UnitsOf(raw);
  const std::u16string units = allUnits.substr(0, allUnits.find(u'\0'));
  // Only the units before the first zero unit count, and an odd last byte does not.
  Bytes upToZero(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(2 * units.size()));
  FUZZ_CHECK(WideToGbk(upToZero) == gbk);
  upToZero.insert(upToZero.end(), {0, 0});
  FUZZ_CHECK(WideToGbk(upToZero) == gbk);

  const Text unitByUnit = WideToMultiByte(raw, kCodePageGbk);
  FUZZ_CHECK(IsGbkStructure(unitByUnit));
  FUZZ_CHECK(WideToMultiByte(raw, kCodePageAnsi) == unitByUnit);
  // Below U+0300 nothing combines, so joining marks changes nothing.
  if (std::all_of(units.begin(), units.end(), [](char16_t u) { return u < 0x300; })) {
    FUZZ_CHECK(gbk == unitByUnit);
  }
  const Text utf8 = WideToMultiByte(raw, kCodePageUtf8);
  FUZZ_CHECK(IsValidUtf8(utf8));
  if (IsWellFormedUtf16(units)) {
    FUZZ_CHECK(UnitsOf(MultiByteToWide(utf8)) == units + u'\0');
  }
}

void CheckOtherCodePage(const Text& text, const Bytes& raw, int codePage) {
  const Bytes wide = MultiByteToWide(text, codePage);
  if (!wide.empty()) CheckWideText(wide);
  (void)WideToMultiByte(raw, codePage);
}

}  // namespace
}  // namespace vorlane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlane;
  using namespace vorlane::fuzz;
  FuzzFields fields(data, size);
  Dials dials(fields.NextCounted(), ScaleOf(data, size));
  Text text = fields.Next();
  const std::string rest = fields.Rest();
  Bytes raw(rest.begin(), rest.end());
  if (const std::size_t times = dials.Repeats(); times > 1) {
    text = Repeated(text, times, kMaxText);
    const Text wide = Repeated(rest.substr(0, rest.size() & ~std::size_t{1}), times, kMaxText);
    raw.assign(wide.begin(), wide.end());
  }
  CheckFromGbk(text);
  CheckFromUtf8(text);
  CheckFromWide(raw);
  CheckOtherCodePage(text, raw, kOtherCodePages[dials.Below(std::size(kOtherCodePages))]);
  // Read after the other dials, so that the saved inputs still steer those as they did.
  CheckGbkInPieces(text, 1 + dials.Below(64));
  return 0;
}
