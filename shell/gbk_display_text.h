// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "common/text_types.h"

namespace vorlane {

// The window shows Unicode, while every text of the program is GBK bytes.
QString DisplayTextFromGbk(const Text& text);

// The start of a text as the list shows it: its first `maxCharacters` characters, then "…" when
// it goes on. Only the bytes that can hold those characters are converted, so the cost does not
// grow with the text, and no double-byte character is cut.
QString DisplayPrefixFromGbk(const Text& text, int maxCharacters);

// GBK bytes of a text shown in the window; a character GBK lacks becomes '?'.
Text GbkFromDisplayText(const QString& text);

}  // namespace vorlane
