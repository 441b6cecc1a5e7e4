// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "common/text_types.h"

namespace vorlane {

// The window shows Unicode, while every text of the program is GBK bytes.
QString DisplayTextFromGbk(const Text& text);

// GBK bytes of a text shown in the window; a character GBK lacks becomes '?'.
Text GbkFromDisplayText(const QString& text);

}  // namespace vorlane
