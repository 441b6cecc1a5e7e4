// SPDX-License-Identifier: MIT
#pragma once

#include <unicode/ucnv.h>

#include <memory>
#include <string>
#include <string_view>

namespace vorlane {

// Owns one ICU converter. A converter keeps state between calls, so an instance belongs to one
// thread at a time; every conversion starts from a reset state and converts the whole input.
class IcuConverter {
 public:
  IcuConverter() = default;

  // The converter for an ICU converter name; an empty owner when ICU does not know the name.
  static IcuConverter Open(const char* name);

  explicit operator bool() const { return converter_ != nullptr; }

  // Characters the target lacks encode as one `?` each (default-ignorable ones too, which ICU
  // would drop), and bytes that do not decode become one `?` each, in place of U+FFFD.
  void SubstituteQuestionMarks();

  // Bytes in this converter's encoding to UTF-16, appended to `units`; false when ICU refuses
  // the conversion.
  bool Decode(std::string_view bytes, std::u16string& units);

  // UTF-16 (lone surrogates included) to this converter's encoding; "" on failure.
  std::string Encode(std::u16string_view units);

  // Bytes in `source`'s encoding straight to this converter's, through a small UTF-16 pivot
  // buffer instead of a whole intermediate text; "" on failure.
  std::string TranscodeFrom(IcuConverter& source, std::string_view bytes);

  // True when the code point has a mapping of its own in this encoding (no substitution).
  bool CanEncode(char32_t codePoint);

 private:
  struct Closer {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
  };

  explicit IcuConverter(UConverter* converter) : converter_(converter) {}

  // The most bytes that `unitCount` UTF-16 units can take in this encoding.
  std::size_t MaxBytesFor(std::size_t unitCount) const;

  std::unique_ptr<UConverter, Closer> converter_;
};

// The calling thread's converter for a code page: 65001 (UTF-8), 936 or 0 (GBK with the euro sign
// at 0x80, with `?` as the substitute both ways). nullptr for any other code page, or when ICU
// cannot open the converter. ICU converters are not thread-safe, so each thread keeps its own.
IcuConverter* ThreadConverterFor(int codePage);

}  // namespace vorlane
