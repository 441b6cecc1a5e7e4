// SPDX-License-Identifier: MIT
#include "encoding/code_page.h"

#include <string_view>
#include <utility>

#include "encoding/gbk_composition.h"
#include "encoding/thread_converters.h"
#include "encoding/wide_text.h"

namespace vorlane {
namespace {

// Multibyte input is read up to its first zero byte, as a NUL-terminated string would be.
std::string_view UpToFirstZero(const Text& text) { return std::string_view(text.c_str()); }

// Output bytes up to the first zero byte, as a NUL-terminated result would be read.
Text CutAtFirstZero(std::string bytes) {
  const std::size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  return bytes;
}

}  // namespace

Text Utf8ToAnsi(const Text& text) {
  IcuConverter* utf8 = ThreadConverterFor(kCodePageUtf8);
  IcuConverter* gbk = ThreadConverterFor(kCodePageGbk);
  if (utf8 == nullptr || gbk == nullptr) return {};
  // One pass gives the same bytes as UTF-8 to wide text and wide text to GBK: ill-formed UTF-8
  // becomes U+FFFD on the way, which GBK lacks and so encodes as `?`.
  return CutAtFirstZero(gbk->TranscodeFrom(*utf8, UpToFirstZero(text)));
}

Bytes MultiByteToWide(const Text& text, int codePage) {
  IcuConverter* converter = ThreadConverterFor(codePage);
  if (converter == nullptr) return {};
  const std::string_view bytes = UpToFirstZero(text);
  Bytes wide;
  wide.reserve(2 * (bytes.size() + 1));  // never more units than bytes, then the terminator
  const bool ok =
      converter->Decode(bytes, [&wide](std::u16string_view units) { AppendUnits(wide, units); });
  if (!ok) return {};
  AppendUnits(wide, std::u16string_view(u"\0", 1));
  return wide;
}

Text WideToMultiByte(const Bytes& wide, int codePage) {
  IcuConverter* converter = ThreadConverterFor(codePage);
  if (converter == nullptr) return {};
  std::string text;
  text.reserve(converter->MaxBytesFor(wide.size() / 2));
  const auto append = [&text](std::string_view bytes) { text += bytes; };
  bool ok = true;
  converter->ResetEncoder();
  ForEachUnitPiece(wide, [&](std::u16string_view units, bool last) {
    ok = ok && converter->EncodePiece(units, last, append);
  });
  return ok ? CutAtFirstZero(std::move(text)) : Text();
}

Bytes GbkToWide(const Text& text) { return MultiByteToWide(text, kCodePageGbk); }

Bytes TextToWideBytes(const Text& text, bool dropTerminator) {
  if (text.empty()) return {};
  Bytes wide = GbkToWide(text);
  if (dropTerminator && wide.size() >= 2) wide.resize(wide.size() - 2);
  return wide;
}

Text WideToGbk(const Bytes& wide) {
  IcuConverter* gbk = ThreadConverterFor(kCodePageGbk);
  if (gbk == nullptr) return {};
  std::u16string units = UnitsOfWide(wide);
  if (units.empty()) return {};
  ComposeMarkRunsForGbk(units, *gbk);
  return CutAtFirstZero(gbk->Encode(units));
}

}  // namespace vorlane
