// SPDX-License-Identifier: MIT
#include "regex_engine.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "line_anchors.h"
#include "replacement_expansion.h"

namespace vorlane {
namespace {

// Up to this much JIT stack for deep backtracking; beyond it the search runs in the interpreter.
constexpr std::size_t kJitStackStart = 32 * 1024;
constexpr std::size_t kJitStackMax = 4 * 1024 * 1024;

// The scripting engine's syntax. \C is locked out: it matches half a surrogate pair, so a match
// could end inside one, where no search may start.
constexpr std::uint32_t kBaseOptions = PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_CIRCUMFLEX |
                                       PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF |
                                       PCRE2_NEVER_BACKSLASH_C;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Whether any of four UTF-16 units packed in a word is a surrogate (0xD800..0xDFFF): the lanes
// that equal 0xD800 once masked are the zero lanes of the xor.
bool HasSurrogateLane(std::uint64_t word) {
  constexpr std::uint64_t kMask = 0xF800F800F800F800;
  constexpr std::uint64_t kSurrogate = 0xD800D800D800D800;
  constexpr std::uint64_t kLow = 0x0001000100010001;
  constexpr std::uint64_t kHigh = 0x8000800080008000;
  const std::uint64_t lanes = (word & kMask) ^ kSurrogate;
  return ((lanes - kLow) & ~lanes & kHigh) != 0;
}

bool HasSurrogate(std::u16string_view text) {
  std::size_t i = 0;
  for (; i + 4 <= text.size(); i += 4) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    if (HasSurrogateLane(word)) return true;
  }
  for (; i < text.size(); ++i) {
    if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) return true;
  }
  return false;
}

// Checked once per search; pages seldom hold surrogates at all, so a quick word-wise scan goes
// first and pairing is looked at only when there are some.
bool IsWellFormedUtf16(std::u16string_view text) {
  if (!HasSurrogate(text)) return true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      ++i;
    } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
      return false;
    }
  }
  return true;
}

// Where a global search goes on: at the end of a match, or one character (a whole surrogate
// pair) further after an empty one, never at the same place again.
std::size_t NextSearchStart(std::u16string_view subject, std::size_t searchStart,
                            std::size_t matchStart, std::size_t matchEnd) {
  if (matchEnd > matchStart && matchEnd > searchStart) return matchEnd;
  const std::size_t at = std::max(matchEnd, searchStart);
  const bool pair =
      at + 1 < subject.size() && IsHighSurrogate(subject[at]) && IsLowSurrogate(subject[at + 1]);
  return at + (pair ? 2 : 1);
}

PCRE2_SPTR UnitsOf(std::u16string_view text) {
  static constexpr char16_t kEmpty[] = u"";
  return reinterpret_cast<PCRE2_SPTR>(text.empty() ? kEmpty : text.data());
}

Pcre2Code CompilePattern(std::u16string_view pattern, std::uint32_t options,
                         pcre2_compile_context* context) {
  if (context == nullptr) return nullptr;
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  return Pcre2Code(
      pcre2_compile(UnitsOf(pattern), pattern.size(), options, &error, &errorOffset, context));
}

}  // namespace

struct RegexEngine::Compiled {
  Pcre2Code code;
  Pcre2MatchData matchData;
  int groupCount = 0;
};

RegexEngine::RegexEngine()
    : compileContext_(pcre2_compile_context_create(nullptr)),
      matchContext_(pcre2_match_context_create(nullptr)),
      jitStack_(pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr)) {
  if (compileContext_) pcre2_set_newline(compileContext_.get(), PCRE2_NEWLINE_LF);
  if (matchContext_) {
    pcre2_set_match_limit(matchContext_.get(), kMatchLimit);
    if (jitStack_) pcre2_jit_stack_assign(matchContext_.get(), nullptr, jitStack_.get());
  }
}

RegexEngine::~RegexEngine() = default;

void RegexEngine::SetIgnoreCase(bool value) {
  if (value != ignoreCase_) ForgetCompiled();
  ignoreCase_ = value;
}

void RegexEngine::SetMultiline(bool value) {
  if (value != multiline_) ForgetCompiled();
  multiline_ = value;
}

void RegexEngine::SetPattern(std::u16string_view value) {
  ForgetCompiled();
  pattern_.assign(value);
}

void RegexEngine::ForgetCompiled() {
  wellFormed_.reset();
  loneSurrogates_.reset();
  rejected_ = false;
}

// The pattern as handed to PCRE2: with multiline, anchors also at carriage returns. The rewrite
// turns an anchor into a group, which would accept a quantifier after it, so the pattern as
// written has to compile too.
std::optional<std::u16string> RegexEngine::PatternToCompile() const {
  if (!multiline_) return pattern_;
  std::u16string rewritten = AnchorsAlsoAtCarriageReturn(pattern_);
  if (rewritten != pattern_ &&
      !CompilePattern(pattern_, kBaseOptions | PCRE2_MULTILINE, compileContext_.get())) {
    return std::nullopt;
  }
  return rewritten;
}

const RegexEngine::Compiled* RegexEngine::CompiledFor(SubjectKind kind) {
  std::unique_ptr<Compiled>& slot =
      kind == SubjectKind::kWellFormed ? wellFormed_ : loneSurrogates_;
  if (slot || rejected_) return slot.get();
  rejected_ = true;
  const std::optional<std::u16string> pattern = PatternToCompile();
  if (!pattern) return nullptr;
  std::uint32_t options = kBaseOptions;
  if (ignoreCase_) options |= PCRE2_CASELESS;
  if (multiline_) options |= PCRE2_MULTILINE;
  if (kind == SubjectKind::kLoneSurrogates) options |= PCRE2_MATCH_INVALID_UTF;
  auto compiled = std::make_unique<Compiled>();
  compiled->code = CompilePattern(*pattern, options, compileContext_.get());
  if (!compiled->code) return nullptr;
  compiled->matchData.reset(pcre2_match_data_create_from_pattern(compiled->code.get(), nullptr));
  std::uint32_t captures = 0;
  if (!compiled->matchData ||
      pcre2_pattern_info(compiled->code.get(), PCRE2_INFO_CAPTURECOUNT, &captures) != 0) {
    return nullptr;
  }
  compiled->groupCount = static_cast<int>(captures);
  // JIT where it compiles; pcre2_match runs the interpreter for code without it.
  pcre2_jit_compile(compiled->code.get(), PCRE2_JIT_COMPLETE);
  rejected_ = false;
  slot = std::move(compiled);
  return slot.get();
}

// The subject's UTF-16 has been checked once by the caller, so no call checks it again (each
// check reads the rest of the subject). Where the JIT stack is not enough, the interpreter, which
// keeps its backtracking on the heap, takes the search over.
int RegexEngine::MatchFrom(const Compiled& compiled, std::u16string_view subject,
                           std::size_t start) const {
  const std::uint32_t options = PCRE2_NO_UTF_CHECK;
  int rc = pcre2_match(compiled.code.get(), UnitsOf(subject), subject.size(), start, options,
                       compiled.matchData.get(), matchContext_.get());
  if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
    rc = pcre2_match(compiled.code.get(), UnitsOf(subject), subject.size(), start,
                     options | PCRE2_NO_JIT, compiled.matchData.get(), matchContext_.get());
  }
  return rc;
}

// Calls onMatch with the offsets of each match (start and end of the match, then of each group).
// Gives the pattern's number of groups when the whole search ran, nullopt when it failed.
template <typename OnMatch>
std::optional<int> RegexEngine::ForEachMatch(std::u16string_view subject, OnMatch&& onMatch) {
  if (!matchContext_) return std::nullopt;  // no match limit, no search
  const SubjectKind kind =
      IsWellFormedUtf16(subject) ? SubjectKind::kWellFormed : SubjectKind::kLoneSurrogates;
  const Compiled* compiled = CompiledFor(kind);
  if (compiled == nullptr) return std::nullopt;
  const std::size_t slots = 2 * (static_cast<std::size_t>(compiled->groupCount) + 1);
  std::size_t start = 0;
  while (start <= subject.size()) {
    const int rc = MatchFrom(*compiled, subject, start);
    if (rc == PCRE2_ERROR_NOMATCH) break;
    if (rc < 0) return std::nullopt;  // match limit, heap limit and other failures alike
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(compiled->matchData.get());
    const std::span<const std::size_t> offsets(ovector, slots);
    onMatch(offsets);
    if (!global_) break;
    start = NextSearchStart(subject, start, offsets[0], offsets[1]);
  }
  return compiled->groupCount;
}

std::shared_ptr<const MatchCollection> RegexEngine::Execute(std::u16string input) {
  std::vector<std::size_t> offsets;
  const std::optional<int> groupCount =
      ForEachMatch(input, [&](std::span<const std::size_t> match) {
        offsets.insert(offsets.end(), match.begin(), match.end());
      });
  if (!groupCount) return nullptr;
  return MatchCollection::Make(std::move(input), *groupCount, std::move(offsets));
}

std::optional<std::u16string> RegexEngine::Replace(std::u16string_view input,
                                                   std::u16string_view replacement) {
  std::u16string out;
  std::size_t copied = 0;
  const std::optional<int> ran = ForEachMatch(input, [&](std::span<const std::size_t> match) {
    const std::size_t start = std::max(match[0], copied);
    out.append(input.substr(copied, start - copied));
    AppendReplacement(out, replacement, input, match);
    copied = std::max(match[1], start);
  });
  if (!ran) return std::nullopt;
  out.append(input.substr(std::min(copied, input.size())));
  return out;
}

}  // namespace vorlane
