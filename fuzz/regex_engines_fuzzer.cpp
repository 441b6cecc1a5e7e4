// SPDX-License-Identifier: MIT
// The engine's two engines held against each other: one pattern, the same settings and the same
// text, searched by RE2 where it runs the pattern and by PCRE2 alone. Both must give the same
// matches (count, texts, starts in UTF-16 units, group texts) and the same replaced text. Only
// where RE2 takes the pattern is there anything to compare. A search that PCRE2's
// limits cut short must still agree on the matches it kept. Input: settings (counted),
// pattern, head, piece, replacement, zero-separated; texts in UTF-8, the head followed by the
// piece repeated as a dial says (up to 32 KB).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "encoding/code_page.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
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

// A limit stops either engine (the budget and the memory cap; PCRE2 also at its match limit),
// keeping what it found before; PCRE2 fails when that is nothing. Whatever both
// found must be the same, and a complete search finds everything.
void CheckSameMatches(const MatchCollection* re2, const MatchCollection* pcre2) {
  FUZZ_CHECK(re2 != nullptr);
  if (pcre2 == nullptr) return;  // the limit came before the first match
  const int count = std::min(re2->Count(), pcre2->Count());
  if (re2->Complete() && pcre2->Complete()) {
    FUZZ_CHECK(re2->Count() == pcre2->Count());
  } else if (re2->Complete()) {
    FUZZ_CHECK(pcre2->Count() <= re2->Count());
  } else if (pcre2->Complete()) {
    FUZZ_CHECK(re2->Count() <= pcre2->Count());
  }
  for (int i = 0; i < count; ++i) CheckSameMatch(*re2->Item(i), *pcre2->Item(i));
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

  // RE2 alone first: where it declines the pattern there is nothing to compare, and PCRE2 alone,
  // whose search of a hostile input may take its whole budget, need not run.
  RegexEngine re2Only;
  Set(re2Only, pattern, settings, EngineSetting::kRe2Only);
  const std::shared_ptr<const MatchCollection> re2OnlyMatches = re2Only.Execute(text);
  if (re2Only.LastSearch().path == SearchPath::kPcre2Only) return 0;
  RegexEngine pcre2Only;
  Set(pcre2Only, pattern, settings, EngineSetting::kPcre2Only);
  const std::shared_ptr<const MatchCollection> pcre2Matches = pcre2Only.Execute(text);
  FUZZ_CHECK(pcre2Only.LastSearch().path == SearchPath::kPcre2Only);
  const std::optional<std::u16string> pcre2Replaced = pcre2Only.Replace(*text, replacement);
  // RE2 alone, and PCRE2 within its share handing over to RE2: each against PCRE2 alone.
  RegexEngine pcre2ThenRe2;
  Set(pcre2ThenRe2, pattern, settings, EngineSetting::kPcre2ThenRe2);
  const std::shared_ptr<const MatchCollection> handedOverMatches = pcre2ThenRe2.Execute(text);
  FUZZ_CHECK(pcre2ThenRe2.LastSearch().path == SearchPath::kPcre2ThenRe2);
  for (const auto& [withRe2, re2Matches] :
       {std::pair{&re2Only, re2OnlyMatches}, std::pair{&pcre2ThenRe2, handedOverMatches}}) {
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
