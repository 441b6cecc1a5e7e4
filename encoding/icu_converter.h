// SPDX-License-Identifier: MIT
#pragma once

#include <unicode/ucnv.h>

#include <functional>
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

  // Output goes to a sink piece by piece, so that a long text needs no whole intermediate copy.
  using UnitSink = std::function<void(std::u16string_view)>;
  using ByteSink = std::function<void(std::string_view)>;

  // Bytes in this converter's encoding to UTF-16; false when ICU refuses the conversion.
  bool Decode(std::string_view bytes, const UnitSink& sink);

  // UTF-16 (lone surrogates included) to this converter's encoding, fed in pieces: reset first,
  // then every piece, the last one with `last` set. False when ICU refuses the conversion.
  void ResetEncoder();
  bool EncodePiece(std::u16string_view units, bool last, const ByteSink& sink);

  // The whole of `units` encoded; "" on failure.
  std::string Encode(std::u16string_view units);

  // The most bytes that `unitCount` UTF-16 units can take in this encoding.
  std::size_t MaxBytesFor(std::size_t unitCount) const;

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

  std::unique_ptr<UConverter, Closer> converter_;
};

}  // namespace vorlane
