// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/text_types.h"

namespace vorlane::fuzz {

// A fuzz input read as fields. The program's texts never hold a zero byte, so a zero byte is free
// to end a text field, and a seed is a few plain texts written one after another. Settings,
// which may hold zero bytes, come first with their length before them.
class FuzzFields {
 public:
  FuzzFields(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  // A length byte and that many bytes, zero bytes included.
  std::string_view NextCounted();
  // The next text, up to a zero byte; empty once the input is used up.
  Text Next();
  // Everything not taken yet, zero bytes included (body bytes, wide text).
  std::string Rest();
  bool Done() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// How large an input may grow. Most stay small; one in kLargeShare may repeat a piece up to 128
// times; one in kGiantShare may repeat it up to 131,072 times and fill sheets up to their
// 65,536th row. Drawn by a hash of the whole input: a mutation draws again, so the shares hold
// whatever the corpus keeps, and most time goes to breadth instead of size. A seed that needs a
// larger scale pads its settings field with bytes no dial reads until it draws that scale
// (fuzz/README.md).
enum class InputScale { kSmall, kLarge, kGiant };
inline constexpr std::uint64_t kLargeShare = 16;
inline constexpr std::uint64_t kGiantShare = 256;
InputScale ScaleOf(const std::uint8_t* data, std::size_t size);

// Settings for one run, taken one after another from the bytes of one field. A field that runs
// out gives zeros, so a short seed still stands for something.
class Dials {
 public:
  explicit Dials(std::string_view bytes, InputScale scale = InputScale::kGiant)
      : bytes_(bytes), scale_(scale) {}

  std::uint8_t Byte();
  bool Flag() { return (Byte() & 1) != 0; }
  // -128..127: positions and counts around the ends of a short text, negative ones included.
  int Small() { return static_cast<std::int8_t>(Byte()); }
  std::uint16_t Word();
  // 0..count-1.
  std::size_t Below(std::size_t count) { return count == 0 ? 0 : Word() % count; }
  // How often to write a piece: mostly once, now and then 8 to 131,072 times (at most 8 in a
  // small input, 128 in a large one), so that most runs stay small and quick while large texts
  // still come up.
  std::size_t Repeats();
  bool Giant() const { return scale_ == InputScale::kGiant; }

 private:
  std::string_view bytes_;
  InputScale scale_;
  std::size_t next_ = 0;
};

// `piece` written `times` times over, cut at `maxBytes`: large texts from a small input.
Text Repeated(std::string_view piece, std::size_t times, std::size_t maxBytes);

}  // namespace vorlane::fuzz
