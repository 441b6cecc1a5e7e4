// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "regex/internal/compiled_pattern.h"
#include "regex/internal/linear_pattern.h"
#include "regex/internal/match_collection.h"

namespace vorlane {

// A regular-expression engine with the members the program uses and the meaning its patterns
// are written for: `.` stops only at a line feed, `$` without multiline only at the
// very end, \s \w \d are ASCII classes, \uXXXX and \xHH escapes, a back reference to a group
// that took no part matches the empty text. Offsets are UTF-16 units. Text with lone surrogates
// is searched all the same.
//
// Two engines behind one set of results. Every pattern that RE2 can run with this meaning runs
// in time linear in the text whatever the page: in PCRE2's JIT (the faster on ordinary pages)
// while its work stays within a share linear in the text, then in RE2 from where PCRE2 stopped;
// the rest (back references, look-around, multiline anchors over text with carriage returns,
// text with lone surrogates) runs in PCRE2 (16-bit, UTF, JIT) alone, where one search (one Execute,
// one Replace) has a budget of CPU time, the match limit and a memory cap. An Execute that a limit
// (or its cap on match records) cuts short keeps the complete matches it found before; a Replace
// cut short fails, since a half-replaced text is no result. Compiled patterns come from the calling
// thread's caches and the JIT stack is the calling thread's, so making an engine costs little.
class RegexEngine {
 public:
  static constexpr std::uint32_t kMatchLimit = 10'000'000;
  // CPU time of one search over its whole global loop. The program's own searches of a 1 MiB
  // listing or advertisement page take a few milliseconds; hostile pages fail within a second.
  static constexpr std::chrono::milliseconds kSearchBudget{500};
  // Memory of one search: its match records, the text Replace builds, and the interpreter's
  // backtracking each stay below this. A real page needs less than a megabyte of either.
  static constexpr std::size_t kSearchMemoryCap = 256 * 1024 * 1024;
  // What PCRE2 may do on a pattern that RE2 can also run before RE2 takes the search over: steps
  // per start position, and start positions (past the literal lead) per unit of text.
  static constexpr std::uint32_t kWorkPerAttempt = 4096;
  static constexpr std::size_t kUnitsPerAttempt = 64;
  static constexpr std::size_t kAttemptsToStart = 1024;
  // Steps per unit of text for the attempts that run over and are tried again alone, and the
  // steps on top that let a few such attempts (each a kRetriesToStart-th of them) run on a short
  // text.
  static constexpr std::size_t kRetryWorkPerUnit = 1;
  static constexpr std::size_t kRetryWorkToStart = 1'000'000;
  static constexpr std::size_t kRetriesToStart = 4;

  // What each search of this engine may spend: the budget, and the cap on its match records and
  // on the text Replace builds. The defaults suit every page; smaller ones show the limits on
  // small input.
  // The work PCRE2 may do on a pattern that RE2 also runs is counted in steps, not time, so that
  // the hand-over falls at the same place on any machine; smaller shares make it come early.
  struct SearchLimits {
    std::chrono::nanoseconds budget = kSearchBudget;
    std::size_t memoryCap = kSearchMemoryCap;
    std::uint32_t workPerAttempt = kWorkPerAttempt;
    std::size_t retryWorkToStart = kRetryWorkToStart;
  };

  // Which engine searches: for every pattern that RE2 can run, PCRE2 within its linear share and
  // then RE2 (the program's choice) or RE2 alone; or PCRE2 for all. So that each can be held
  // against the others.
  enum class EngineChoice { kLinearWherePossible, kLinearEngineAlone, kBacktrackingOnly };
  // Which code a subject needs: PCRE2 compiles a pattern differently for text with lone
  // surrogates, which RE2 does not search at all.
  enum class SubjectKind { kWellFormed, kLoneSurrogates };

  // What every engine made after this call starts with. For fuzzing, where limits far below the
  // program's let the fuzzer try many more inputs in the time that a few hostile ones would take;
  // tests set them through ScopedDefaultSearchLimits.
  static void SetDefaultLimits(SearchLimits limits);
  static SearchLimits DefaultLimits();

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
  void SetLimits(SearchLimits limits) { limits_ = limits; }
  void SetEngineChoice(EngineChoice choice) { choice_ = choice; }

  // Every match in `input` from left to right without overlap (only the first unless Global);
  // null when the pattern is rejected, or when a limit cut the search short before any match.
  std::shared_ptr<const MatchCollection> Execute(std::u16string input);
  // The same over a text that the caller keeps too, so that a long page is not copied; null
  // `input` is searched as the empty text.
  std::shared_ptr<const MatchCollection> Execute(std::shared_ptr<const std::u16string> input);

  // Whether a search of `subject` with the pattern and settings as they are runs in RE2.
  bool SearchesInLinearTime(std::u16string_view subject);

  // `input` with the matches replaced by `replacement`, whose $ references are expanded;
  // nullopt when the pattern is rejected or a limit cut the search short.
  std::optional<std::u16string> Replace(std::u16string_view input, std::u16string_view replacement);

 private:
  // How a search went: the pattern's number of groups, and whether every match was found (not
  // cut short by a limit or by the caller).
  struct SearchRun {
    int groupCount = 0;
    bool complete = true;
  };

  void ForgetCompiled();
  const CompiledPattern* CompiledFor(SubjectKind kind);
  const LinearPattern* LinearFor(std::u16string_view subject, SubjectKind kind);
  std::uint32_t SyntaxOptions() const;
  // Nullopt when the pattern does not compile.
  std::optional<SearchRun> ForEachMatch(std::u16string_view subject, const MatchSink& onMatch);
  std::optional<SearchRun> ForEachBoundedMatch(const LinearPattern& linear,
                                               std::u16string_view subject, SubjectKind kind,
                                               const MatchSink& onMatch);
  std::optional<SearchRun> ForEachBacktrackingMatch(std::u16string_view subject, SubjectKind kind,
                                                    const MatchSink& onMatch);
  std::shared_ptr<const MatchCollection> Search(std::shared_ptr<const std::u16string> input);
  std::optional<std::u16string> Replaced(std::u16string_view input,
                                         std::u16string_view replacement);

  bool ignoreCase_ = false;
  bool multiline_ = false;
  bool global_ = false;
  std::u16string pattern_;
  SearchLimits limits_;
  EngineChoice choice_ = EngineChoice::kLinearWherePossible;

  // Taken from the thread's cache of compiled patterns and shared with it; the settings and the
  // pattern above are the engine's own.
  std::shared_ptr<const CompiledPattern> wellFormed_;      // for subjects of valid UTF-16
  std::shared_ptr<const CompiledPattern> loneSurrogates_;  // compiled to tolerate invalid UTF-16
  bool rejected_ = false;                                  // the pattern does not compile as set
  std::shared_ptr<const LinearPattern> linear_;            // RE2's code, or word that it has none
};

// For tests: the defaults of every engine made while it lives; when it ends, the defaults it found
// come back, so that a test that fails cannot leave its limits to the tests after it.
class ScopedDefaultSearchLimits {
 public:
  explicit ScopedDefaultSearchLimits(RegexEngine::SearchLimits limits)
      : found_(RegexEngine::DefaultLimits()) {
    RegexEngine::SetDefaultLimits(limits);
  }
  ~ScopedDefaultSearchLimits() { RegexEngine::SetDefaultLimits(found_); }
  ScopedDefaultSearchLimits(const ScopedDefaultSearchLimits&) = delete;
  ScopedDefaultSearchLimits& operator=(const ScopedDefaultSearchLimits&) = delete;

 private:
  RegexEngine::SearchLimits found_;
};

}  // namespace vorlane
