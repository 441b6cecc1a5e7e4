// SPDX-License-Identifier: MIT
#include "encoding/internal/icu_converter.h"

#include <unicode/ucnv_cb.h>
#include <unicode/utf16.h>

#include <array>

#include "encoding/code_page.h"

namespace vorlane {
namespace {

// ICU's to-Unicode callback that writes `?` for every sequence that does not decode.
void DecodeAsQuestionMark(const void* /*context*/, UConverterToUnicodeArgs* args,
                          const char* /*codeUnits*/, int32_t /*length*/,
                          UConverterCallbackReason reason, UErrorCode* error) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close and clone notifications
  *error = U_ZERO_ERROR;
  static constexpr UChar kQuestionMark = u'?';
  ucnv_cbToUWriteUChars(args, &kQuestionMark, 1, 0, error);
}

// ICU's from-Unicode callback that writes one `?` for every character the target lacks, a lone
// surrogate included. ICU's own substitution skips the default-ignorable ones (U+200B, a byte-order
// mark, variation selectors) without a trace; a `?` for each keeps every character visible.
void EncodeAsQuestionMark(const void* /*context*/, UConverterFromUnicodeArgs* args,
                          const UChar* /*codeUnits*/, int32_t /*length*/, UChar32 /*codePoint*/,
                          UConverterCallbackReason reason, UErrorCode* error) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close and clone notifications
  *error = U_ZERO_ERROR;
  ucnv_cbFromUWriteBytes(args, "?", 1, 0, error);
}

// Output is made in pieces of this many units or bytes on the stack, then appended.
constexpr std::size_t kPieceSize = 8192;

}  // namespace

IcuConverter IcuConverter::Open(const char* name) {
  UErrorCode error = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(name, &error);
  if (U_FAILURE(error)) {
    ucnv_close(converter);
    return IcuConverter();
  }
  return IcuConverter(converter);
}

void IcuConverter::SubstituteQuestionMarks() {
  if (!converter_) return;
  UErrorCode error = U_ZERO_ERROR;
  ucnv_setFromUCallBack(converter_.get(), EncodeAsQuestionMark, nullptr, nullptr, nullptr, &error);
  error = U_ZERO_ERROR;
  ucnv_setToUCallBack(converter_.get(), DecodeAsQuestionMark, nullptr, nullptr, nullptr, &error);
}

bool IcuConverter::Decode(std::string_view bytes, std::u16string& units) {
  if (!converter_) return false;
  ucnv_resetToUnicode(converter_.get());
  std::array<UChar, kPieceSize> piece;
  const char* source = bytes.data();
  const char* const sourceEnd = source + bytes.size();
  for (;;) {
    UChar* target = piece.data();
    UErrorCode error = U_ZERO_ERROR;
    ucnv_toUnicode(converter_.get(), &target, piece.data() + piece.size(), &source, sourceEnd,
                   nullptr, true, &error);
    if (error != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(error)) return false;
    units.append(piece.data(), static_cast<std::size_t>(target - piece.data()));
    if (error != U_BUFFER_OVERFLOW_ERROR) return true;
  }
}

std::string IcuConverter::Encode(std::u16string_view units) {
  if (!converter_) return {};
  ucnv_resetFromUnicode(converter_.get());
  std::string bytes;
  bytes.reserve(MaxBytesFor(units.size()));
  std::array<char, kPieceSize> piece;
  const UChar* source = units.data();
  const UChar* const sourceEnd = source + units.size();
  for (;;) {
    char* target = piece.data();
    UErrorCode error = U_ZERO_ERROR;
    ucnv_fromUnicode(converter_.get(), &target, piece.data() + piece.size(), &source, sourceEnd,
                     nullptr, true, &error);
    if (error != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(error)) return {};
    bytes.append(piece.data(), static_cast<std::size_t>(target - piece.data()));
    if (error != U_BUFFER_OVERFLOW_ERROR) return bytes;
  }
}

std::size_t IcuConverter::MaxBytesFor(std::size_t unitCount) const {
  if (!converter_) return 0;
  // As ICU's UCNV_GET_MAX_BYTES_FOR_STRING, without its 32-bit arithmetic.
  return (unitCount + 10) * static_cast<std::size_t>(ucnv_getMaxCharSize(converter_.get()));
}

std::string IcuConverter::TranscodeFrom(IcuConverter& source, std::string_view bytes) {
  if (!converter_ || !source.converter_) return {};
  // Room for the common case of an output no longer than the input (UTF-8 to GBK never is). It
  // is only reserved, not filled: a page whose GBK form is shorter (Chinese text, a third
  // shorter) never makes the rest of that room resident.
  std::string out;
  out.reserve(bytes.size() + 1);
  std::array<char, kPieceSize> piece;
  std::array<UChar, 4096> pivot;
  UChar* pivotSource = pivot.data();
  UChar* pivotTarget = pivot.data();
  const char* input = bytes.data();
  const char* const inputEnd = input + bytes.size();
  bool reset = true;
  for (;;) {
    char* target = piece.data();
    UErrorCode error = U_ZERO_ERROR;
    ucnv_convertEx(converter_.get(), source.converter_.get(), &target, piece.data() + piece.size(),
                   &input, inputEnd, pivot.data(), &pivotSource, &pivotTarget,
                   pivot.data() + pivot.size(), reset, true, &error);
    if (error != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(error)) return {};
    out.append(piece.data(), static_cast<std::size_t>(target - piece.data()));
    if (error != U_BUFFER_OVERFLOW_ERROR) return out;
    reset = false;  // go on from where the converters and the pivot buffer stopped
  }
}

bool IcuConverter::CanEncode(char32_t codePoint) {
  if (!converter_ || codePoint > 0x10FFFF) return false;
  std::array<UChar, 2> units;
  int32_t length = 0;
  U16_APPEND_UNSAFE(units.data(), length, static_cast<UChar32>(codePoint));

  // Stop at the first unmappable character instead of substituting, then restore the callback.
  UConverterFromUCallback oldCallback = nullptr;
  const void* oldContext = nullptr;
  UErrorCode error = U_ZERO_ERROR;
  ucnv_setFromUCallBack(converter_.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, &oldCallback,
                        &oldContext, &error);
  if (U_FAILURE(error)) return false;
  ucnv_resetFromUnicode(converter_.get());
  std::array<char, 8> bytes;
  UErrorCode conversionError = U_ZERO_ERROR;
  ucnv_fromUChars(converter_.get(), bytes.data(), static_cast<int32_t>(bytes.size()), units.data(),
                  length, &conversionError);
  ucnv_setFromUCallBack(converter_.get(), oldCallback, oldContext, nullptr, nullptr, &error);
  ucnv_resetFromUnicode(converter_.get());
  return U_SUCCESS(conversionError);
}

namespace {

// ICU's table for code page 936 as the program's texts use it: 0x80 is the euro sign, the
// user-defined areas decode to private-use characters. glibc's GBK lacks some two thousand of its
// sequences.
constexpr const char* kGbkTableName = "windows-936-2000";
constexpr const char* kUtf8Name = "UTF-8";

struct ThreadConverters {
  IcuConverter utf8;
  IcuConverter gbk;
};

IcuConverter OpenGbk() {
  IcuConverter converter = IcuConverter::Open(kGbkTableName);
  converter.SubstituteQuestionMarks();
  return converter;
}

// Opened on first use; a converter that failed to open is tried again on the next call.
IcuConverter* Opened(IcuConverter& slot, IcuConverter (*open)()) {
  if (!slot) slot = open();
  return slot ? &slot : nullptr;
}

}  // namespace

IcuConverter* ThreadConverterFor(int codePage) {
  thread_local ThreadConverters converters;
  switch (codePage) {
    case kCodePageUtf8:
      return Opened(converters.utf8, [] { return IcuConverter::Open(kUtf8Name); });
    case kCodePageGbk:
    case kCodePageAnsi:
      return Opened(converters.gbk, OpenGbk);
    default:
      return nullptr;
  }
}

}  // namespace vorlane
