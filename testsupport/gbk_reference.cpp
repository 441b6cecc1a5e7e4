// SPDX-License-Identifier: MIT
#include "testsupport/gbk_reference.h"

#include <iconv.h>

#include <string>

namespace vorlane::test {

Text Gbk(std::string_view utf8) {
  iconv_t converter = iconv_open("GBK", "UTF-8");
  // A converter of (iconv_t)-1 means this UTF-8-to-GBK conversion is unavailable, and empty text
  // is returned.
  if (converter == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in(utf8);
  // GBK takes no more bytes per character than UTF-8 does here (a Chinese character is 3 bytes in
  // UTF-8 and 2 in GBK), so twice the input always has room.
  std::string out(in.size() * 2 + 1, '\0');
  char* inPointer = in.data();
  char* outPointer = out.data();
  std::size_t inLeft = in.size();
  std::size_t outLeft = out.size();
  const std::size_t result = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
  iconv_close(converter);
  // Any invalid or unconvertible input gives empty text. Otherwise out is cut to the bytes
  // written.
  if (result == static_cast<std::size_t>(-1)) return {};
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace vorlane::test
