// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "regex/internal/match_collection.h"
#include "regex/internal/pcre2_pattern.h"
#include "regex/internal/re2_pattern.h"
#include "regex/internal/search_budget.h"
#include "regex/internal/search_path.h"

namespace vorlane {

// A regular-expression engine with the members the program uses and the meaning its patterns
// are written for: `.` stops only at a line feed, `$` without multiline only at the
// very end, \s \w \d are ASCII classes, \uXXXX and \xHH escapes, a back reference to a group
// that took no part matches the empty text. Offsets are UTF-16 units. Text with lone surrogates
// is searched all the same.
//
// Which of its two engines, PCRE2 and RE2, runs a search, and within which limits, is decided in
// search_path.h. An Execute that a limit cuts short keeps the complete matches it found before; a
// Replace cut short fails, since a half-replaced text is no result. Compiled patterns come from
// the calling thread's caches and the JIT stack is the calling thread's, so making an engine costs
// little.
class RegexEngine {
 public:
  RegexEngine();
  ~RegexEngine();
  RegexEngine(const RegexEngine&) = delete;
  RegexEngine& operator=(const RegexEngine&) = delete;

  bool IgnoreCase() const { return ignoreCase_; }
  void SetIgnoreCase(bool value);
  bool Multiline() const { return multiline_; }
  void SetMultiline(bool value);
  bool Global() const { return global_; }
  void SetGlobal(bool value) { global_ = value; }
  const std::u16string& Pattern() const { return pattern_; }
  void SetPattern(std::u16string_view value);
  void SetLimits(const SearchLimits& limits) { limits_ = limits; }
  void SetEngineSetting(EngineSetting setting) { setting_ = setting; }

  // Every match in `input` from left to right without overlap (only the first unless Global);
  // null when the pattern is rejected, or when a limit cut the search short before any match.
  std::shared_ptr<const MatchCollection> Execute(std::u16string input);
  // The same over a text that the caller keeps too, so that a long page is not copied; null
  // `input` is searched as the empty text.
  std::shared_ptr<const MatchCollection> Execute(std::shared_ptr<const std::u16string> input);

  // `input` with the matches replaced by `replacement`, whose $ references are expanded;
  // nullopt when the pattern is rejected or a limit cut the search short.
  std::optional<std::u16string> Replace(std::u16string_view input, std::u16string_view replacement);

  // What the last Execute did: its path, why, and where RE2 took over. Replace, which copies of a
  // RegexObject call on one engine from several threads at once, leaves it alone.
  const SearchReport& LastSearch() const { return lastSearch_; }

 private:
  // How a search went: the pattern's number of groups, and whether every match was found (not
  // cut short by a limit or by the caller).
  struct SearchRun {
    int groupCount = 0;
    bool complete = true;
    SearchReport report;
  };

  void ForgetCompiled();
  std::uint32_t SyntaxOptions() const;
  const SearchClock& BudgetClock() const;
  const Pcre2Pattern* Pcre2CodeFor(bool wellFormedText);
  const Re2Pattern* Re2Code();
  // Nullopt when the pattern does not compile.
  std::optional<SearchRun> ForEachMatch(std::u16string_view subject, const MatchSink& onMatch);
  SearchRun SearchWithPcre2Only(const Pcre2Pattern& pcre2, std::u16string_view subject,
                                const MatchSink& onMatch);
  SearchRun SearchWithRe2Only(const Re2Pattern& re2, const Pcre2Pattern& pcre2,
                              std::u16string_view subject, const MatchSink& onMatch);
  SearchRun SearchWithPcre2ThenRe2(const Re2Pattern& re2, const Pcre2Pattern& pcre2,
                                   std::u16string_view subject, const MatchSink& onMatch);
  std::shared_ptr<const MatchCollection> Search(std::shared_ptr<const std::u16string> input);
  std::optional<std::u16string> Replaced(std::u16string_view input,
                                         std::u16string_view replacement);

  bool ignoreCase_ = false;
  bool multiline_ = false;
  bool global_ = false;
  std::u16string pattern_;
  SearchLimits limits_;
  EngineSetting setting_ = EngineSetting::kPcre2ThenRe2;
  SearchReport lastSearch_;

  // Taken from the thread's caches of compiled patterns and shared with them; the settings and
  // the pattern above are the engine's own.
  std::shared_ptr<const Pcre2Pattern> wellFormed_;      // for subjects of valid UTF-16
  std::shared_ptr<const Pcre2Pattern> loneSurrogates_;  // compiled to tolerate invalid UTF-16
  bool rejected_ = false;                               // PCRE2 does not compile the pattern
  std::shared_ptr<const Re2Pattern> re2_;               // RE2's code, or word that it has none
};

}  // namespace vorlane
