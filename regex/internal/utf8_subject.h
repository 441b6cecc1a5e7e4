// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorlane {

// The UTF-8 form of well-formed UTF-16 text (a surrogate pair becomes one four-byte character),
// made in one allocation of its exact size.
std::string Utf8OfUtf16(std::u16string_view units);

// How many bytes the UTF-8 form of well-formed `units` takes.
std::size_t Utf8Size(std::u16string_view units);

// The UTF-16 offset of a UTF-8 offset into the same text, found by walking the UTF-8 form
// forward from the offset asked last: offsets asked in order cost one pass over the text in all.
class Utf16OffsetWalker {
 public:
  explicit Utf16OffsetWalker(std::string_view utf8) : utf8_(utf8) {}

  // `byte` is at a character boundary and no smaller than the offset asked last.
  std::size_t UnitsAt(std::size_t byte);

 private:
  std::string_view utf8_;
  std::size_t byte_ = 0;
  std::size_t units_ = 0;
};

// How many bytes the UTF-8 character starting with `lead` takes.
inline std::size_t Utf8Length(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

}  // namespace vorlane
