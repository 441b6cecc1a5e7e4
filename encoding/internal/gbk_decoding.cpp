// SPDX-License-Identifier: MIT
#include "encoding/internal/gbk_decoding.h"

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

// The start of the first `length` ASCII bytes in a row at or after `from`; npos when there are
// none. The window's last byte is looked at first: where it is not ASCII, no window ends at or
// after it, so on Chinese text most bytes are skipped unread. No byte is read twice.
std::size_t AsciiWindowFrom(std::string_view bytes, std::size_t from, std::size_t length) {
  std::size_t start = from;
  while (start + length <= bytes.size()) {
    const std::size_t last = start + length - 1;
    if (!IsAscii(bytes[last])) {
      start = last + 1;
      continue;
    }
    std::size_t runStart = last;
    while (runStart > start && IsAscii(bytes[runStart - 1])) --runStart;
    if (runStart == start) return start;
    const std::size_t runEnd = AsciiRunEnd(bytes, last + 1);
    if (runEnd - runStart >= length) return runStart;
    start = runEnd + 1;  // past the byte that ended the run
  }
  return std::string_view::npos;
}

// Where the converter's part that starts at `from` ends: at the first place between characters
// (GbkCharacterBoundaryFrom, asked within one run of ASCII so that it never reads on past it) from
// which `asciiRun` bytes, or all that are left, are ASCII; the end of the bytes when there is none.
// Each byte is looked at a bounded number of times, whatever the page.
std::size_t ConverterPartEnd(std::string_view bytes, std::size_t from, std::size_t asciiRun) {
  const std::size_t window = asciiRun + 2;  // room for the two bytes the boundary is read from
  std::size_t at = from + 1;
  while (true) {
    const std::size_t start = AsciiWindowFrom(bytes, at, window);
    if (start == std::string_view::npos) return bytes.size();
    const std::size_t runEnd = AsciiRunEnd(bytes, start + window);
    const std::size_t boundary = GbkCharacterBoundaryFrom(bytes.substr(0, runEnd), start + 2);
    if (boundary != std::string_view::npos &&
        (runEnd - boundary >= asciiRun || runEnd == bytes.size())) {
      return boundary;
    }
    at = runEnd;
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
