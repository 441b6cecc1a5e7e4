// SPDX-License-Identifier: MIT
#include "encoding/internal/gbk_decoding.h"

#include <algorithm>

#include "encoding/internal/gbk_pieces.h"

namespace vorlane {
namespace {

bool IsAscii(char byte) { return static_cast<unsigned char>(byte) < 0x80; }

// The end of the ASCII run at `from`: whole blocks are tested without an early exit, so that the
// compiler tests a vector at a time, then the block that ends the run byte by byte.
std::size_t AsciiRunEnd(std::string_view bytes, std::size_t from) {
  constexpr std::size_t kBlock = 16;
  while (from + kBlock <= bytes.size()) {
    unsigned bits = 0;
    for (std::size_t i = 0; i < kBlock; ++i) bits |= static_cast<unsigned char>(bytes[from + i]);
    if (bits >= 0x80) break;
    from += kBlock;
  }
  while (from < bytes.size() && IsAscii(bytes[from])) ++from;
  return from;
}

// Where the converter's part that starts at `from` ends: the first place after it that is between
// characters whichever way the bytes before it are read, and from which `asciiRun` bytes (or all
// that are left) are ASCII; the end of the bytes when there is none. Each byte is looked at a
// bounded number of times: a run that falls short goes on after its first non-ASCII byte.
std::size_t ConverterPartEnd(std::string_view bytes, std::size_t from, std::size_t asciiRun) {
  std::size_t at = from + 1;
  while (true) {
    at = GbkCharacterBoundaryFrom(bytes, at);
    if (at == std::string_view::npos) return bytes.size();
    const std::size_t wanted = std::min(bytes.size(), at + std::max<std::size_t>(asciiRun, 1));
    const std::size_t runEnd = AsciiRunEnd(bytes.substr(0, wanted), at);
    if (runEnd == wanted) return at;
    at = runEnd + 1;
  }
}

void AppendWidened(std::string_view ascii, std::u16string& units) {
  const std::size_t at = units.size();
  units.resize(at + ascii.size());
  for (std::size_t i = 0; i < ascii.size(); ++i) units[at + i] = static_cast<char16_t>(ascii[i]);
}

}  // namespace

// `at` is always between characters: at the start, after an ASCII run that started between
// characters, or at the end of a part the converter decoded, which ends where no character spans.
bool DecodeGbk(IcuConverter& gbk, std::string_view bytes, std::u16string& units,
               std::size_t asciiRun) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t runEnd = AsciiRunEnd(bytes, at);
    AppendWidened(bytes.substr(at, runEnd - at), units);
    if (runEnd == bytes.size()) break;
    const std::size_t partEnd = ConverterPartEnd(bytes, runEnd, asciiRun);
    if (!gbk.Decode(bytes.substr(runEnd, partEnd - runEnd), units)) return false;
    at = partEnd;
  }
  return true;
}

}  // namespace vorlane
