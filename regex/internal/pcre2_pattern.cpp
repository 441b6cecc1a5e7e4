// SPDX-License-Identifier: MIT
#include "regex/internal/pcre2_pattern.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "common/utf16.h"
#include "regex/internal/line_anchors.h"
#include "regex/internal/pcre2_dialect.h"

namespace vorlane {
namespace {

Pcre2Code CompileCode(std::u16string_view pattern, std::uint32_t options,
                      pcre2_compile_context* context) {
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  return Pcre2Code(
      pcre2_compile(Pcre2Units(pattern), pattern.size(), options, &error, &errorOffset, context));
}

// Whether the pattern compiles as written: the rewrites below would accept some patterns that do
// not (a quantified anchor, an unbalanced parenthesis). Case and the tolerance of invalid UTF-16
// change nothing in what compiles, so they are left out.
bool CompilesAsWritten(std::u16string_view pattern, std::uint32_t options,
                       pcre2_compile_context* context) {
  const std::uint32_t syntax = options & ~(PCRE2_CASELESS | PCRE2_MATCH_INVALID_UTF);
  return CompileCode(pattern, syntax, context) != nullptr;
}

bool IsQuantifierStart(char16_t c) { return c == u'*' || c == u'+' || c == u'?' || c == u'{'; }

// A character that stands for itself wherever it is outside a class (the engine never sets the
// extended syntax, and nothing before the lead could set it).
bool IsPlainLiteral(char16_t c) {
  if (IsSurrogate(c)) return false;  // half of a pair: never split one
  return std::u16string_view(u"\\^$.|?*+()[]{}").find(c) == std::u16string_view::npos;
}

// How many units of literal characters the pattern starts with, the last one left out when a
// quantifier follows it. None when the pattern has an alternative anywhere: a callout after the
// lead would stand in the first branch only.
std::size_t LiteralLead(std::u16string_view pattern) {
  if (pattern.find(u'|') != std::u16string_view::npos) return 0;
  std::size_t lead = 0;
  while (lead < pattern.size() && IsPlainLiteral(pattern[lead])) ++lead;
  if (lead > 0 && lead < pattern.size() && IsQuantifierStart(pattern[lead])) --lead;
  return lead;
}

// The search budget's callout, after the literal lead of the pattern: most start positions fail
// within the lead, a bounded amount of work, and then cost no call. The rest goes in a group so
// that the callout comes before every top-level alternative when there is no lead. Neither
// captures, so group numbers stay; start-of-match optimisations look past a callout. The dialect
// has no quoting, settings or verbs, so whatever compiles stands inside the group.
std::u16string WithBudgetCallout(std::u16string_view pattern) {
  const std::size_t lead = LiteralLead(pattern);
  std::u16string wrapped(pattern.substr(0, lead));
  wrapped.append(u"(?C1)(?:");
  wrapped.append(pattern.substr(lead));
  wrapped.append(u")");
  return wrapped;
}

}  // namespace

std::shared_ptr<const Pcre2Pattern> CompilePcre2Pattern(std::u16string_view pattern,
                                                        std::uint32_t options) {
  // PCRE2 reads the dialect's pattern in the form that keeps the dialect's meaning.
  const std::optional<std::u16string> dialect = Pcre2FormOfPattern(pattern);
  if (!dialect) return nullptr;
  pattern = *dialect;
  const Pcre2CompileContext context(pcre2_compile_context_create(nullptr));
  if (!context) return nullptr;
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
  if (!CompilesAsWritten(pattern, options, context.get())) return nullptr;
  std::u16string rewritten;
  if ((options & PCRE2_MULTILINE) != 0) {
    rewritten = AnchorsAlsoAtCarriageReturn(pattern);
    pattern = rewritten;
  }
  auto compiled = std::make_shared<Pcre2Pattern>();
  compiled->code = CompileCode(WithBudgetCallout(pattern), options, context.get());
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
