// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "regex/internal/match_collection.h"
#include "regex/internal/pattern_forms.h"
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
// little. Execute and the setters change the engine; Replace and the getters change nothing.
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
  const std::u16string& Pattern() const { return forms_.Pattern(); }
  void SetPattern(std::u16string_view value);
  void SetLimits(const SearchLimits& limits) { limits_ = limits; }
  void SetEngineSetting(EngineSetting setting) { setting_ = setting; }

  // Every match in `input` from left to right without overlap (only the first unless Global);
  // null when the pattern is refused, or when a limit cut the search short before any match.
  std::shared_ptr<const MatchCollection> Execute(std::u16string input);
  // The same over a text that the caller keeps too, so that a long page is not copied; null
  // `input` is searched as the empty text.
  std::shared_ptr<const MatchCollection> Execute(std::shared_ptr<const std::u16string> input);

  // `input` with the matches replaced by `replacement`, whose $ references are expanded;
  // nullopt when the pattern is refused or a limit cut the search short. Compiles what the
  // engine has not kept for itself, and keeps nothing: the engine stays as it was.
  std::optional<std::u16string> Replace(std::u16string_view input,
                                        std::u16string_view replacement) const;

  // What the last Execute did: its path and why, and what happened on it (search_path.h).
  const SearchReport& LastSearch() const { return lastSearch_; }

 private:
  // How a search went: the pattern's number of groups, whether every match was found (not cut
  // short by a limit), and the report.
  struct SearchRun {
    int groupCount = 0;
    bool complete = true;
    SearchReport report;
  };

  std::uint32_t SyntaxOptions() const;
  const SearchClock& BudgetClock() const;
  // The path ChooseSearchPath picks, run; every match goes to `onMatch`, which stops the search
  // only at the memory cap. `forms` keeps the code compiled for it.
  SearchRun RunChosenPath(PatternForms& forms, std::u16string_view subject,
                          const MatchSink& onMatch) const;
  SearchRun RunPcre2Only(const Pcre2Pattern& pcre2, std::u16string_view subject,
                         const MatchSink& onMatch) const;
  SearchRun RunRe2Only(const Re2Pattern& re2, const Pcre2Pattern& pcre2,
                       std::u16string_view subject, const MatchSink& onMatch) const;
  SearchRun RunPcre2ThenRe2(const Re2Pattern& re2, const Pcre2Pattern& pcre2,
                            std::u16string_view subject, const MatchSink& onMatch) const;
  std::shared_ptr<const MatchCollection> CollectMatches(
      std::shared_ptr<const std::u16string> input);
  std::optional<std::u16string> BuildReplacedText(std::u16string_view input,
                                                  std::u16string_view replacement) const;

  bool ignoreCase_ = false;
  bool multiline_ = false;
  bool global_ = false;
  SearchLimits limits_;
  EngineSetting setting_ = EngineSetting::kPcre2ThenRe2;
  SearchReport lastSearch_;
  // The pattern, and its code from the thread's caches, shared with them.
  PatternForms forms_;
};

}  // namespace vorlane
