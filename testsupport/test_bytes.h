// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>

#include "common/text_types.h"

namespace vorlane::test {

// Bytes written as hex pairs separated by spaces ("E4 B8 AD"), so that tables read as dumps.
inline Bytes HexBytes(std::string_view hex) {
  Bytes bytes;
  std::istringstream in{std::string(hex)};
  std::string pair;
  while (in >> pair) bytes.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
  return bytes;
}

inline std::string HexText(std::string_view hex) {
  const Bytes bytes = HexBytes(hex);
  return std::string(bytes.begin(), bytes.end());
}

inline std::string ToHex(std::string_view bytes) {
  std::string hex;
  for (const char byte : bytes) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(byte));
    if (!hex.empty()) hex += ' ';
    hex += pair;
  }
  return hex;
}

inline std::string ToHex(const Bytes& bytes) {
  return ToHex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Little-endian wide text of the given code units, without a terminator.
inline Bytes WideOf(std::u16string_view units) {
  Bytes wide;
  for (const char16_t unit : units) {
    wide.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    wide.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return wide;
}

}  // namespace vorlane::test
