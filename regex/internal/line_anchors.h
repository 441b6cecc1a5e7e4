// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace vorlane {

// With multiline on, the program's patterns let `^` and `$` stand after and before a carriage
// return as well as a line feed, while PCRE2 with the LF newline convention knows line feeds
// only. This rewrites every `^` and `$` that is an anchor (not escaped, not in a class) of a
// pattern in PCRE2's form of the dialect (pcre2_dialect.h) into a group that also accepts a
// neighbouring carriage return. Group numbers do not change.
std::u16string AnchorsAlsoAtCarriageReturn(std::u16string_view pattern);

}  // namespace vorlane
