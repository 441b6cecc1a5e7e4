// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlane {

// A pattern of the engine's syntax rewritten for RE2, which takes UTF-8 and has a syntax and
// classes of its own.
struct Re2Translation {
  std::string pattern;  // RE2 syntax, UTF-8
  // Whether the pattern has a multiline `^` or `$`: those also stand at carriage returns, which
  // RE2 cannot express, so such a pattern runs in RE2 only over text without one.
  bool lineAnchors = false;
};

// `pattern` in RE2's syntax with the meaning the engine gives it under these settings, for the
// constructs whose meaning in both is certain: literals, `.`, bracket classes, \d \w \s and their
// negations, \b \B, \xHH and \uXXXX escapes, `^` and `$`, capturing and non-capturing groups,
// alternation, greedy and lazy quantifiers. Nullopt for anything else (back references,
// look-around, settings, letters whose case folding RE2 might see otherwise, a repeated group
// that can match the empty text, more than a few dozen groups), which PCRE2
// keeps. Says nothing about
// whether the pattern is well-formed: the caller makes sure of that first.
std::optional<Re2Translation> TranslateForRe2(std::u16string_view pattern, bool ignoreCase,
                                              bool multiline);

}  // namespace vorlane
