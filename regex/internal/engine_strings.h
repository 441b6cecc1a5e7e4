// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "common/text_types.h"

namespace vorlane {

// Strings between GBK text and the engine, converted as automation strings are: character by
// character, without joining combining marks, and cut at the first zero unit on the way back.
std::u16string EngineStringOfText(const Text& text);
Text TextOfEngineString(std::u16string_view units);

// GBK text as the engine searches it: the units of its wide form (GbkToWide), terminator
// included, since the engine searches the terminator as a character. Made without the wide bytes
// between (a searched page is a megabyte).
std::u16string SearchedEngineString(const Text& text);

// The same, consuming `text`, which gives its bytes back as it is converted: a page and its engine
// form (twice the page for ASCII) are never both held whole.
std::u16string SearchedEngineString(Text&& text);

}  // namespace vorlane
