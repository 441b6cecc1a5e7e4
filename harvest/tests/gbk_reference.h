// SPDX-License-Identifier: MIT
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

#include "common/text_types.h"

namespace vorlane::test {

// UTF-8 to GBK through glibc's iconv: a reference independent of the encoding module. Empty when
// the text does not convert.
inline Text GbkOf(std::string_view utf8) {
  iconv_t converter = iconv_open("GBK", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in(utf8);
  std::string out(in.size() * 2 + 1, '\0');
  char* inPointer = in.data();
  char* outPointer = out.data();
  std::size_t inLeft = in.size();
  std::size_t outLeft = out.size();
  const std::size_t result = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
  iconv_close(converter);
  if (result == static_cast<std::size_t>(-1)) return {};
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace vorlane::test
