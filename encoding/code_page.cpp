// SPDX-License-Identifier: MIT
#include "encoding/code_page.h"

#include <bit>
#include <cstring>
#include <optional>
#include <utility>

#include "encoding/internal/gbk_composition.h"
#include "encoding/internal/gbk_decoding.h"
#include "encoding/internal/gbk_pieces.h"
#include "encoding/internal/icu_converter.h"

namespace vorlane {
namespace {

// Output bytes up to the first zero byte, as a terminated result would be read; cut in place,
// since a converted page is a megabyte.
Text CutAtFirstZero(std::string bytes) {
  bytes.resize(UpToFirstZero(bytes).size());
  return bytes;
}

// Every code page there is a converter for (GBK, UTF-8) writes ASCII as its own bytes, so a text
// of ASCII alone (a link, a telephone number: most texts a search gives back) is narrowed without
// the converter, which costs thousands of instructions a call. Nothing when a unit is not ASCII.
// Tested all at once, then narrowed, so that both loops vectorize.
std::optional<Text> NarrowedAscii(std::u16string_view units) {
  unsigned bits = 0;
  for (const char16_t unit : units) bits |= unit;
  if (bits >= 0x80) return std::nullopt;
  Text text(units.size(), '\0');
  for (std::size_t i = 0; i < units.size(); ++i) text[i] = static_cast<char>(units[i]);
  return text;
}

}  // namespace

std::optional<std::u16string> MultiByteToUtf16(std::string_view text, int codePage) {
  IcuConverter* converter = ThreadConverterFor(codePage);
  if (converter == nullptr) return std::nullopt;
  const std::string_view bytes = UpToFirstZero(text);
  std::u16string units;
  // Never more units than bytes; one more leaves room for a terminator that the wide text and the
  // regular-expression engine's searched text add, so a megabyte page is not moved for it.
  units.reserve(bytes.size() + 1);
  const bool decoded = codePage == kCodePageUtf8 ? converter->Decode(bytes, units)
                                                 : DecodeGbk(*converter, bytes, units);
  if (!decoded) return std::nullopt;
  return units;
}

std::optional<std::u16string> MoveGbkToUtf16(Text&& text) {
  Text owned = std::move(text);
  text.clear();
  IcuConverter* gbk = ThreadConverterFor(kCodePageGbk);
  if (gbk == nullptr) return std::nullopt;
  owned.resize(UpToFirstZero(owned).size());
  std::u16string units;
  // Reserved, not filled: the pages that the units do not reach yet are not resident.
  units.reserve(owned.size() + 1);
  if (!DecodeGbkInPieces(*gbk, std::move(owned), units)) return std::nullopt;
  return units;
}

Text Utf16ToMultiByte(std::u16string_view units, int codePage) {
  IcuConverter* converter = ThreadConverterFor(codePage);
  if (converter == nullptr) return {};
  const std::u16string_view text = UpToFirstZero(units);
  if (std::optional<Text> ascii = NarrowedAscii(text)) return std::move(*ascii);
  return CutAtFirstZero(converter->Encode(text));
}

std::u16string GbkToUtf16(std::string_view text) {
  return MultiByteToUtf16(text, kCodePageGbk).value_or(std::u16string());
}

Text Utf16ToGbk(std::u16string_view units) {
  IcuConverter* gbk = ThreadConverterFor(kCodePageGbk);
  if (gbk == nullptr) return {};
  const std::u16string_view text = UpToFirstZero(units);
  // ASCII has no marks to compose.
  if (std::optional<Text> ascii = NarrowedAscii(text)) return std::move(*ascii);
  std::u16string composed(text);
  ComposeMarkRunsForGbk(composed, *gbk);
  return CutAtFirstZero(gbk->Encode(composed));
}

Text Utf8ToAnsi(const Text& text) {
  IcuConverter* utf8 = ThreadConverterFor(kCodePageUtf8);
  IcuConverter* gbk = ThreadConverterFor(kCodePageGbk);
  if (utf8 == nullptr || gbk == nullptr) return {};
  // One pass gives the same bytes as UTF-8 to UTF-16 and UTF-16 to GBK: ill-formed UTF-8 becomes
  // U+FFFD on the way, which GBK lacks and so encodes as `?`.
  return CutAtFirstZero(gbk->TranscodeFrom(*utf8, UpToFirstZero(text)));
}

Bytes MultiByteToWide(const Text& text, int codePage) {
  std::optional<std::u16string> units = MultiByteToUtf16(text, codePage);
  if (!units) return {};
  units->push_back(u'\0');
  Bytes wide;
  AppendUnits(wide, *units);
  return wide;
}

Text WideToMultiByte(const Bytes& wide, int codePage) {
  return Utf16ToMultiByte(UnitsOfWide(wide), codePage);
}

Bytes GbkToWide(const Text& text) { return MultiByteToWide(text, kCodePageGbk); }

Bytes TextToWideBytes(const Text& text, bool dropTerminator) {
  if (text.empty()) return {};
  Bytes wide = GbkToWide(text);
  if (dropTerminator && wide.size() >= 2) wide.resize(wide.size() - 2);
  return wide;
}

Text WideToGbk(const Bytes& wide) { return Utf16ToGbk(UnitsOfWide(wide)); }

// Where the machine is little-endian the units already are the bytes wanted, and one copy does.
std::u16string UnitsOfWide(const Bytes& wide) {
  std::u16string units(wide.size() / 2, u'\0');
  if constexpr (std::endian::native == std::endian::little) {
    if (!units.empty()) std::memcpy(units.data(), wide.data(), 2 * units.size());
  } else {
    for (std::size_t i = 0; i < units.size(); ++i) {
      units[i] = static_cast<char16_t>(wide[2 * i] | (wide[2 * i + 1] << 8));
    }
  }
  units.resize(UpToFirstZero(units).size());
  return units;
}

void AppendUnits(Bytes& wide, std::u16string_view units) {
  const std::size_t start = wide.size();
  wide.resize(start + 2 * units.size());
  std::uint8_t* out = wide.data() + start;
  if constexpr (std::endian::native == std::endian::little) {
    if (!units.empty()) std::memcpy(out, units.data(), 2 * units.size());
  } else {
    for (const char16_t unit : units) {
      *out++ = static_cast<std::uint8_t>(unit & 0xFF);
      *out++ = static_cast<std::uint8_t>(unit >> 8);
    }
  }
}

}  // namespace vorlane
