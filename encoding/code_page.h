// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/text_types.h"

namespace vorlane {

// The code pages the routines take, by number.
inline constexpr int kCodePageUtf8 = 65001;
inline constexpr int kCodePageGbk = 936;
inline constexpr int kCodePageAnsi = 0;  // the default code page: GBK

// Text is read up to its first zero byte and UTF-16 up to its first zero unit, as a terminated
// string would be; results hold no terminator. In GBK a character it lacks, and bytes that do not
// decode, become one `?` each; in UTF-8 ill-formed bytes and lone surrogates become U+FFFD.

// Text in `codePage` (65001, 936 or 0) to UTF-16; nullopt for any other code page or when the
// converter refuses the text.
std::optional<std::u16string> MultiByteToUtf16(std::string_view text, int codePage);

// UTF-16 to text in `codePage`, each unit on its own; "" for any other code page.
Text Utf16ToMultiByte(std::u16string_view units, int codePage);

// GBK text to UTF-16.
std::u16string GbkToUtf16(std::string_view text);

// GBK text to UTF-16, as MultiByteToUtf16(text, kCodePageGbk) gives it, consuming `text`: a text
// of megabytes is converted front to back and gives its bytes back as it goes, so that the text
// and its units (twice its size for ASCII) are never both held whole. `text` is left empty.
std::optional<std::u16string> MoveGbkToUtf16(Text&& text);

// UTF-16 to GBK, joining a base character and its combining marks where GBK has the precomposed
// character (e + U+0301 becomes one character).
Text Utf16ToGbk(std::u16string_view units);

// The same conversions over wide text: little-endian UTF-16 bytes, which those made here end
// with one zero unit.

// UTF-8 text to GBK text, in one pass.
Text Utf8ToAnsi(const Text& text);

// Text in `codePage` to wide text ending with one zero unit.
Bytes MultiByteToWide(const Text& text, int codePage = kCodePageUtf8);

// Wide text (read up to its first zero unit) to text in `codePage`.
Text WideToMultiByte(const Bytes& wide, int codePage = kCodePageAnsi);

// GBK text to wide text ending with one zero unit ("" gives the terminator alone).
Bytes GbkToWide(const Text& text);

// As GbkToWide, but "" gives no bytes at all, and the terminator can be left off.
Bytes TextToWideBytes(const Text& text, bool dropTerminator = false);

// Wide text to GBK, with the composition of Utf16ToGbk.
Text WideToGbk(const Bytes& wide);

// The units of wide text up to its first zero unit; an odd last byte is not part of any unit.
std::u16string UnitsOfWide(const Bytes& wide);

// Appends `units` to wide text as little-endian byte pairs.
void AppendUnits(Bytes& wide, std::u16string_view units);

}  // namespace vorlane
