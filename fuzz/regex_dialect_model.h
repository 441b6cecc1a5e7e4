// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace vorlane::fuzz {

// A plain model of how the scripting dialect reads a pattern where PCRE2 alone would read it
// otherwise, written from the dialect's rules and independent of the engine's own rewriting.

// Whether `pattern` holds, outside a bracket class and unescaped, a construct that is a syntax
// error in the dialect: a quantifier followed by `+` (possessive in PCRE2), `(*`, or `(?`
// followed by anything but `:` `=` `!` `<=` `<!`.
bool HasConstructTheDialectLacks(std::u16string_view pattern);

// `pattern` with every character that an escape or a bracket of the dialect stands for written
// as a \xHH escape, which both dialect and PCRE2 read alike: an escaped letter the dialect lacks
// (\B in a class among them; \x and \u without their hex digits), \v, a `[` before `:` `.` `=`
// in a class and such a character first in a class. The same pattern to the dialect.
std::u16string SpelledPlainly(std::u16string_view pattern);

}  // namespace vorlane::fuzz
