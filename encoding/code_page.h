// SPDX-License-Identifier: MIT
#pragma once

#include "common/text_types.h"

namespace vorlane {

// Code pages by their platform numbers.
inline constexpr int kCodePageUtf8 = 65001;
inline constexpr int kCodePageGbk = 936;
inline constexpr int kCodePageAnsi = 0;  // the system's ANSI code page: GBK here

// UTF-8 text to GBK text.
Text Utf8ToAnsi(const Text& text);

// Text in `codePage` to UTF-16LE wide text ending with one zero unit.
Bytes MultiByteToWide(const Text& text, int codePage = kCodePageUtf8);

// Wide text (read up to its first zero unit) to text in `codePage`.
Text WideToMultiByte(const Bytes& wide, int codePage = kCodePageAnsi);

// GBK text to wide text ending with one zero unit ("" gives the terminator alone).
Bytes GbkToWide(const Text& text);

// As GbkToWide, but "" gives no bytes at all, and the terminator can be left off.
Bytes TextToWideBytes(const Text& text, bool dropTerminator = false);

// Wide text to GBK, joining a base character and its combining marks where GBK has the
// precomposed character.
Text WideToGbk(const Bytes& wide);

}  // namespace vorlane
