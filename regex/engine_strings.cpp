// SPDX-License-Identifier: MIT
#include "regex/engine_strings.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "encoding/code_page.h"
#include "encoding/thread_converters.h"
#include "encoding/wide_text.h"

namespace vorlane {

// The conversions below are those of MultiByteToWide and WideToMultiByte with code page 936,
// made on the thread's GBK converter directly: a page is searched once per advertisement and
// every link and group comes back through them.
std::u16string SearchedEngineString(const Text& text) {
  IcuConverter* gbk = ThreadConverterFor(kCodePageGbk);
  if (gbk == nullptr) return {};
  const std::string_view bytes(text.c_str());  // up to the first zero byte
  std::u16string units;
  units.reserve(bytes.size() + 1);  // never more units than bytes, then the terminator
  if (!gbk->Decode(bytes, [&units](std::u16string_view piece) { units += piece; })) return {};
  units.push_back(u'\0');
  return units;
}

std::u16string EngineStringOfText(const Text& text) {
  std::u16string units = SearchedEngineString(text);
  if (!units.empty() && units.back() == u'\0') units.pop_back();  // the terminator
  return units;
}

Text TextOfEngineString(std::u16string_view units) {
  IcuConverter* gbk = ThreadConverterFor(kCodePageGbk);
  if (gbk == nullptr) return {};
  Text text = gbk->Encode(units.substr(0, units.find(u'\0')));
  text.resize(std::min(text.size(), text.find('\0')));
  return text;
}

// Wide text is little-endian; where the machine is too, units and bytes are copied as they are
// (a searched page is a megabyte).
std::u16string EngineStringOfWide(const Bytes& wide) {
  std::u16string units(wide.size() / 2, u'\0');
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(units.data(), wide.data(), units.size() * 2);
  } else {
    for (std::size_t i = 0; i < units.size(); ++i) {
      units[i] = static_cast<char16_t>(wide[2 * i] | (wide[2 * i + 1] << 8));
    }
  }
  return units;
}

Bytes WideOfEngineString(std::u16string_view units) {
  Bytes wide;
  AppendUnits(wide, units);
  return wide;
}

}  // namespace vorlane
