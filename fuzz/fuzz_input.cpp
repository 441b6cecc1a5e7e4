// SPDX-License-Identifier: MIT
#include "fuzz/fuzz_input.h"

#include <algorithm>

namespace vorlane::fuzz {

// The length byte is capped at the bytes left, so 05 'a' 'b' gives "ab" and empties the rest. An
// empty input gives an empty field.
std::string_view FuzzFields::NextCounted() {
  if (rest_.empty()) return {};
  const std::size_t size =
      std::min<std::size_t>(static_cast<unsigned char>(rest_[0]), rest_.size() - 1);
  const std::string_view field = rest_.substr(1, size);
  rest_.remove_prefix(1 + size);
  return field;
}

// Without a zero byte, the field is everything that remains; with one, the zero is consumed but
// not returned.
Text FuzzFields::Next() {
  const std::size_t zero = rest_.find('\0');
  const std::string_view field = rest_.substr(0, zero);
  rest_.remove_prefix(zero == std::string_view::npos ? rest_.size() : zero + 1);
  return Text(field);
}

std::string FuzzFields::Rest() {
  std::string rest(rest_);
  rest_ = {};
  return rest;
}

// Once the field is used up, every read gives 0.
std::uint8_t Dials::Byte() {
  return next_ < bytes_.size() ? static_cast<std::uint8_t>(bytes_[next_++]) : 0;
}

// Low byte first, so bytes 34 12 give 0x1234.
std::uint16_t Dials::Word() {
  const std::uint16_t low = Byte();
  return static_cast<std::uint16_t>(low | (Byte() << 8));
}

InputScale ScaleOf(const std::uint8_t* data, std::size_t size) {
  // FNV-1a: any changed byte draws again.
  std::uint64_t hash = 14695981039346656037u;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211u;
  // The giant test must come first: 256 is a multiple of 16, so every giant hash would also pass
  // the large test.
  if (hash % kGiantShare == 0) return InputScale::kGiant;
  return hash % kLargeShare == 0 ? InputScale::kLarge : InputScale::kSmall;
}

// Bytes below 248 give 1; 248 gives 8, 249 gives 32, and 255 gives 8 << 12 = 32,768, before the
// cap for the scale.
std::size_t Dials::Repeats() {
  const std::uint8_t b = Byte();
  if (b < 248) return 1;
  const std::size_t times = std::size_t{8} << (2 * (b - 248));
  switch (scale_) {
    case InputScale::kSmall:
      return std::min<std::size_t>(times, 8);
    case InputScale::kLarge:
      return std::min<std::size_t>(times, 128);
    default:
      return times;
  }
}

// Appends whole copies while they fit, then a prefix of one more. For example, "abc" 3 times with
// a cap of 7 gives "abcabca"; zero times gives an empty text.
Text Repeated(std::string_view piece, std::size_t times, std::size_t maxBytes) {
  if (piece.empty()) return {};
  const std::size_t total = std::min(maxBytes, piece.size() * times);
  Text text;
  text.reserve(total);
  while (text.size() + piece.size() <= total) text.append(piece);
  text.append(piece.substr(0, total - text.size()));
  return text;
}

}  // namespace vorlane::fuzz
