// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "regex/pcre2_owners.h"

namespace vorlane {

// A pattern compiled (and JIT-compiled where the JIT takes it) for the engine. Never changed once
// made: PCRE2 lets several searches, on any threads, use one compiled pattern at once, each with
// its own match data.
struct CompiledPattern {
  Pcre2Code code;
  int groupCount = 0;
};

// `pattern` compiled with `options` and the line-feed newline convention; null when PCRE2 rejects
// it as written. With PCRE2_MULTILINE the anchors are rewritten to stand at carriage returns too.
// Every compiled pattern calls out (callout data: a SearchBudget) at each start position that
// gets past its literal first characters, so that a search can be given a budget; the matches
// are those of the pattern as written.
std::shared_ptr<const CompiledPattern> CompilePattern(std::u16string_view pattern,
                                                      std::uint32_t options);

}  // namespace vorlane
