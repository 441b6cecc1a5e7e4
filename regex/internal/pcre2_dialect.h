// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlane {

// The program's patterns are written in the scripting dialect, whose syntax is smaller than
// PCRE2's: what PCRE2 reads as one of its own constructs must keep the dialect's meaning. This is
// `pattern` written for PCRE2 under the engine's options (PCRE2_ALT_BSUX among them), read once
// from left to right, in and outside bracket classes:
// - an escaped letter the dialect lacks is that letter (`\A` `\Q` `\E` `\h` `\p` `\k` `\y` ...),
//   and so is `\B` in a class, where `\b` is a backspace as in PCRE2; `\x` and `\u` without their
//   two and four hex digits are the letters x and u;
// - `\v` is the vertical tab alone;
// - there are no POSIX classes: in a class, `[` before `:` `.` `=` is a `[`, and a class that
//   starts with one of those three holds it as a character;
// - a `{` that starts no `{n}`, `{n,}` or `{n,m}` is a brace (`a{,2}`, `a{ 2 }`).
// Nullopt when the pattern holds a construct the dialect lacks, a syntax error there: a possessive
// quantifier (`a*+`, `a{2}+`), `(?` followed by anything but `:` `=` `!` `<=` `<!` (inline
// settings, comments, atomic and named groups), `(*`. Everything else is copied as written (digits,
// punctuation, other scripts after a backslash too), so PCRE2 still rejects what is malformed.
std::optional<std::u16string> Pcre2FormOfPattern(std::u16string_view pattern);

}  // namespace vorlane
