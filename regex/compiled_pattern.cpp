// SPDX-License-Identifier: MIT
#include "regex/compiled_pattern.h"

#include <string>

#include "regex/line_anchors.h"

namespace vorlane {
namespace {

Pcre2Code CompileCode(std::u16string_view pattern, std::uint32_t options,
                      pcre2_compile_context* context) {
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  return Pcre2Code(
      pcre2_compile(Pcre2Units(pattern), pattern.size(), options, &error, &errorOffset, context));
}

// Whether the pattern as written compiles with multiline on; case and the tolerance of invalid
// UTF-16 change nothing in what compiles, so they are left out.
bool CompilesAsWritten(std::u16string_view pattern, std::uint32_t options,
                       pcre2_compile_context* context) {
  const std::uint32_t syntax = options & ~(PCRE2_CASELESS | PCRE2_MATCH_INVALID_UTF);
  return CompileCode(pattern, syntax, context) != nullptr;
}

}  // namespace

std::shared_ptr<const CompiledPattern> CompilePattern(std::u16string_view pattern,
                                                      std::uint32_t options) {
  const Pcre2CompileContext context(pcre2_compile_context_create(nullptr));
  if (!context) return nullptr;
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
  std::u16string rewritten;
  if ((options & PCRE2_MULTILINE) != 0) {
    rewritten = AnchorsAlsoAtCarriageReturn(pattern);
    if (rewritten != pattern && !CompilesAsWritten(pattern, options, context.get())) {
      return nullptr;
    }
    pattern = rewritten;
  }
  auto compiled = std::make_shared<CompiledPattern>();
  compiled->code = CompileCode(pattern, options, context.get());
  std::uint32_t captures = 0;
  if (!compiled->code ||
      pcre2_pattern_info(compiled->code.get(), PCRE2_INFO_CAPTURECOUNT, &captures) != 0) {
    return nullptr;
  }
  compiled->groupCount = static_cast<int>(captures);
  // JIT where it compiles; pcre2_match runs the interpreter for code without it.
  pcre2_jit_compile(compiled->code.get(), PCRE2_JIT_COMPLETE);
  return compiled;
}

}  // namespace vorlane
