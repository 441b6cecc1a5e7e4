// SPDX-License-Identifier: MIT
// The engine's two engines held against each other and against the scripting dialect. One
// pattern, the same settings and the same text, searched by RE2 where it runs the pattern and by
// PCRE2 alone: both must give the same matches (count, texts, starts in UTF-16 units, group
// texts) and the same replaced text; only where RE2 takes the pattern is there anything to
// compare. And the dialect's reading, from a plain model (regex_dialect_model.h): a pattern with
// a construct the dialect lacks fails, and one whose escapes or brackets PCRE2 alone would read
// otherwise finds what the same pattern spelled out plainly finds. A search that a limit cut
// short must still agree on the matches it kept. Input: settings (counted), pattern, head, piece,
// replacement, zero-separated; texts in UTF-8, the head followed by the piece repeated as a dial
// says (up to 32 KB).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "encoding/code_page.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/regex_dialect_model.h"
#include "regex/internal/regex_engine.h"

namespace vorlane::fuzz {
namespace {

constexpr std::size_t kMaxText = 1 << 15;

std::u16string Utf16(const Text& utf8) {
  return MultiByteToUtf16(utf8, kCodePageUtf8).value_or(std::u16string());
}

struct Settings {
  bool ignoreCase;
  bool multiline;
  bool global;
};

void Set(RegexEngine& engine, const std::u16string& pattern, Settings settings,
         EngineSetting setting) {
  engine.SetEngineSetting(setting);
  engine.SetIgnoreCase(settings.ignoreCase);
  engine.SetMultiline(settings.multiline);
  engine.SetGlobal(settings.global);
  engine.SetPattern(pattern);
}

void CheckSameMatch(const Match& re2, const Match& pcre2) {
  FUZZ_CHECK(re2.FirstIndex() == pcre2.FirstIndex());
  FUZZ_CHECK(re2.Value() == pcre2.Value());
  const SubMatchCollection re2Groups = re2.SubMatches();
  const SubMatchCollection pcre2Groups = pcre2.SubMatches();
  FUZZ_CHECK(re2Groups.Count() == pcre2Groups.Count());
  for (int g = 0; g < re2Groups.Count(); ++g) {
    FUZZ_CHECK(re2Groups.Item(g) == pcre2Groups.Item(g));
  }
}

// A limit stops a search (the budget and the memory cap; PCRE2 also at its match limit), keeping
// what it found before; the search fails when that is nothing. Whatever both found must be the
// same, and a complete search finds everything.
void CheckKeptMatchesAgree(const MatchCollection* one, const MatchCollection* other) {
  if (one == nullptr || other == nullptr) return;  // the limit came before the first match
  const int count = std::min(one->Count(), other->Count());
  if (one->Complete() && other->Complete()) {
    FUZZ_CHECK(one->Count() == other->Count());
  } else if (one->Complete()) {
    FUZZ_CHECK(other->Count() <= one->Count());
  } else if (other->Complete()) {
    FUZZ_CHECK(one->Count() <= other->Count());
  }
  for (int i = 0; i < count; ++i) CheckSameMatch(*one->Item(i), *other->Item(i));
}

// RE2's search is never cut short before its first match; only PCRE2's may be.
void CheckSameMatches(const MatchCollection* re2, const MatchCollection* pcre2) {
  FUZZ_CHECK(re2 != nullptr);
  CheckKeptMatchesAgree(re2, pcre2);
}

// Whether the engine takes its pattern: over the empty text no limit fails a search.
bool Accepted(RegexEngine& engine) { return engine.Execute(std::u16string()) != nullptr; }

// The dialect's reading against the plain model: a construct the dialect lacks fails the search;
// escapes and brackets spelt out plainly change nothing, whether the engine takes the pattern
// and what it finds.
void CheckDialect(const std::u16string& pattern, Settings settings,
                  const std::shared_ptr<const std::u16string>& text) {
  RegexEngine engine;
  Set(engine, pattern, settings, EngineSetting::kPcre2ThenRe2);
  if (HasConstructTheDialectLacks(pattern)) {
    FUZZ_CHECK(!Accepted(engine));
    FUZZ_CHECK(engine.Execute(text) == nullptr);
    FUZZ_CHECK(engine.LastSearch().reason == PathReason::kPatternRefused);
    return;
  }
  const std::u16string plain = SpelledPlainly(pattern);
  if (plain == pattern) return;
  RegexEngine plainEngine;
  Set(plainEngine, plain, settings, EngineSetting::kPcre2ThenRe2);
  const bool accepted = Accepted(engine);
  FUZZ_CHECK(accepted == Accepted(plainEngine));
  if (!accepted) return;
  CheckKeptMatchesAgree(engine.Execute(text).get(), plainEngine.Execute(text).get());
}

}  // namespace
}  // namespace vorlane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlane;
  using namespace vorlane::fuzz;
  FuzzFields fields(data, size);
  Dials dials(fields.NextCounted());
  const std::u16string pattern = Utf16(fields.Next());
  Text utf8 = fields.Next();
  utf8 += Repeated(fields.Next(), dials.Repeats(), kMaxText);
  const auto text = std::make_shared<const std::u16string>(Utf16(utf8));
  const std::u16string replacement = Utf16(fields.Next());
  const std::uint8_t options = dials.Byte();
  const Settings settings{(options & 1) != 0, (options & 2) != 0, (options & 4) == 0};

  CheckDialect(pattern, settings, text);

  // RE2 alone first: where it declines the pattern there is nothing to compare, and PCRE2 alone,
  // whose search of a hostile input may take its whole budget, need not run.
  RegexEngine re2Only;
  Set(re2Only, pattern, settings, EngineSetting::kRe2Only);
  const std::shared_ptr<const MatchCollection> re2OnlyMatches = re2Only.Execute(text);
  if (re2Only.LastSearch().path != SearchPath::kRe2Only) return 0;
  RegexEngine pcre2Only;
  Set(pcre2Only, pattern, settings, EngineSetting::kPcre2Only);
  const std::shared_ptr<const MatchCollection> pcre2Matches = pcre2Only.Execute(text);
  FUZZ_CHECK(pcre2Only.LastSearch().path == SearchPath::kPcre2Only);
  const std::optional<std::u16string> pcre2Replaced = pcre2Only.Replace(*text, replacement);
  FUZZ_CHECK(!pcre2Only.LastSearch().takeover.has_value());
  // RE2 alone, and PCRE2 within its share with RE2 taking over: each against PCRE2 alone.
  RegexEngine pcre2ThenRe2;
  Set(pcre2ThenRe2, pattern, settings, EngineSetting::kPcre2ThenRe2);
  const std::shared_ptr<const MatchCollection> takenOverMatches = pcre2ThenRe2.Execute(text);
  FUZZ_CHECK(pcre2ThenRe2.LastSearch().path == SearchPath::kPcre2ThenRe2);
  for (const auto& [withRe2, re2Matches] :
       {std::pair{&re2Only, re2OnlyMatches}, std::pair{&pcre2ThenRe2, takenOverMatches}}) {
    CheckSameMatches(re2Matches.get(), pcre2Matches.get());
    if (settings.global == false && re2Matches) FUZZ_CHECK(re2Matches->Count() <= 1);
    const std::optional<std::u16string> re2Replaced = withRe2->Replace(*text, replacement);
    // Only a limit fails a Replace, and each engine may meet its budget where the other does not.
    if (re2Replaced && pcre2Replaced) {
      FUZZ_CHECK(*re2Replaced == *pcre2Replaced);
    }
  }
  return 0;
}
