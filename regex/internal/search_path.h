// SPDX-License-Identifier: MIT
// Which engine runs a search, and every limit that bounds it: the one place that decides.
//
// Two engines run the program's patterns. PCRE2 (16-bit, UTF, JIT) runs every pattern the
// dialect has: pcre2_dialect.cpp writes it in PCRE2's syntax with the dialect's meaning or
// refuses it, pcre2_pattern.cpp compiles it, pcre2_search.cpp searches. PCRE2 backtracks, so its
// time on a hostile page can grow with the square of the page or worse. RE2 (re2_pattern.cpp)
// searches in time linear in the text whatever the page, but only runs what re2_translation.cpp
// can write in its syntax with the dialect's meaning: literals, `.`, classes, \d \w \s, \b, `^`
// `$`, groups, alternation, greedy and lazy quantifiers; not back references, look-around, \B, a
// repeated group that can match the empty text, non-ASCII letters under IgnoreCase, more than
// kMaxRe2Groups groups.
// Before the search starts, ChooseSearchPath takes three facts:
//   - whether RE2 takes the pattern (as above);
//   - whether the text is well-formed UTF-16: RE2 reads UTF-8, so not lone surrogates;
//   - whether the pattern's multiline anchors meet a carriage return in the text: RE2 puts
//     them at line feeds only.
//
//   setting         RE2 takes it  well-formed  anchors meet CR  path            reason
//   --------------  ------------  -----------  ---------------  --------------  -------------------
//   PCRE2 only      any           any          any              PCRE2 only      kSetting
//   PCRE2 then RE2  no            any          any              PCRE2 only      kRe2DeclinesPattern
//     or RE2 only   yes           no           any              PCRE2 only      kLoneSurrogates
//                   yes           yes          yes              PCRE2 only      kAnchorsMeetCr
//   PCRE2 then RE2  yes           yes          no               PCRE2 then RE2  kRe2Takes
//   RE2 only        yes           yes          no               RE2 only        kRe2Takes
//
// The program always searches with "PCRE2 then RE2": PCRE2's JIT is the faster on the harvest's
// ordinary pages, 2.6 ms beside RE2's 6.5 ms on a 1 MiB listing and 2.9 ms beside 19.3 ms on a
// 1 MiB advertisement (regex_bench PageShape/ListingOverLines/1MiB+2000Links and
// PageShape/AdvertisementOverLines/1MiB, bare PCRE2 beside bare RE2), so it runs first, within a
// share of work linear in the text; where the share runs out, RE2 searches on from where PCRE2
// would have searched next (SearchReport::handOverAt). "RE2 only" and "PCRE2 only" hold the
// engines against each other in tests, fuzzing and benchmarks.
//
// The limits, beside the path each guards (the benchmarks are regex_bench's):
//
// PCRE2 only
//   kSearchBudget: 500 ms of the thread's CPU over one Execute or Replace, its global loop
//     included. A 1 MiB page of the program's takes 3 ms
//     (PageShape/ListingOverLines/1MiB+2000Links); a hostile one stops here.
//   kMatchLimit: 10,000,000 steps per pcre2_match call, PCRE2's own default.
//   kJitStackStart, kJitStackMax: 32 KiB growing to 4 MiB of JIT stack per thread; deeper
//     backtracking runs in the interpreter, whose heap kSearchMemoryCap bounds.
//
// PCRE2 then RE2: PCRE2's share, so that its work stays linear in the text's length n
//   kWorkPerAttempt: 4,096 steps per start position past the pattern's literal lead.
//   kUnitsPerAttempt, kAttemptsToStart: n / 64 + 1,024 such start positions. The one-line
//     listing with 5,000 footer links hands over early: 2.2 ms, where PCRE2 alone takes 1.7 s
//     (PageShape/OneLineListing/100Ads+5000FooterLinks).
//   kRetryWorkPerUnit, kRetryWorkToStart, kRetriesToStart: an attempt that runs over is tried
//     again alone with (n - start) + 1,000,000 / 4 steps, all retries within n + 1,000,000
//     steps, so that a contact block spanning a 1 MiB page stays with PCRE2: 2.7 ms, where RE2
//     alone takes 19.3 ms (PageShape/AdvertisementOverLines/1MiB).
//   Then RE2, within the limits of RE2 only.
//
// RE2 only, and RE2 after a hand-over
//   kRe2Memory: 64 MiB for RE2's program and DFA caches; a full cache falls back to a slower
//     engine, still linear: a 4 MiB one-line page of 50,000 anchors takes 20 ms
//     (PageShape/OneLineAnchors/4MiB+50000WithoutMarker).
//   kLongMatch, kLongMatchWorkPerUnit, kLongMatchWorkToStart: the groups of a match longer than
//     4,096 bytes come from PCRE2 anchored at the match, within 16 steps a unit of the match plus
//     100,000; RE2's engine for the groups of such a match is its slowest
//     (PageShape/AdvertisementOverLines/1MiB under RE2 alone). Beyond that work, RE2 finds them.
//
// Every path
//   kSearchMemoryCap: 256 MiB of match records, of the text Replace builds, and of PCRE2's
//     interpreter heap; a real page needs under a megabyte of each.
//   kSearchBudget: also bounds what is done with each match (Replace's $` and $').
//   kPatternsKept: 16 compiled patterns per thread and engine, the least recently used out.
//   kMaxRe2Groups: 32 groups at most for RE2, whose work per match grows with them.
//   kMaxRe2Repeat: 1,000, the largest count RE2 takes in {n,m}.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vorlane {

class SearchClock;

// Which engines a search may use.
enum class EngineSetting { kPcre2ThenRe2, kRe2Only, kPcre2Only };

enum class SearchPath { kPcre2Only, kRe2Only, kPcre2ThenRe2 };

// Why a search took its path: one row of the table above.
enum class PathReason { kSetting, kRe2DeclinesPattern, kLoneSurrogates, kAnchorsMeetCr, kRe2Takes };

struct SearchFacts {
  bool re2TakesPattern = false;
  bool wellFormedText = true;
  bool anchorsMeetCarriageReturn = false;
};

struct PathChoice {
  SearchPath path = SearchPath::kPcre2Only;
  PathReason reason = PathReason::kSetting;
};

PathChoice ChooseSearchPath(EngineSetting setting, const SearchFacts& facts);

// What a search did: its path, why, and on PCRE2 then RE2, where RE2 took over.
struct SearchReport {
  SearchPath path = SearchPath::kPcre2Only;
  PathReason reason = PathReason::kSetting;
  // The unit from which RE2 searched on, once PCRE2 had spent its share; none when PCRE2 found
  // every match itself.
  std::optional<std::size_t> handOverAt;
  // The matches PCRE2 found before the hand-over.
  std::size_t matchesBeforeHandOver = 0;
};

inline constexpr std::chrono::milliseconds kSearchBudget{500};
inline constexpr std::uint32_t kMatchLimit = 10'000'000;
inline constexpr std::size_t kJitStackStart = 32 * 1024;
inline constexpr std::size_t kJitStackMax = 4 * 1024 * 1024;
inline constexpr std::uint32_t kWorkPerAttempt = 4096;
inline constexpr std::size_t kUnitsPerAttempt = 64;
inline constexpr std::size_t kAttemptsToStart = 1024;
inline constexpr std::size_t kRetryWorkPerUnit = 1;
inline constexpr std::size_t kRetryWorkToStart = 1'000'000;
inline constexpr std::size_t kRetriesToStart = 4;
inline constexpr std::int64_t kRe2Memory = 64 << 20;
inline constexpr std::size_t kLongMatch = 4096;
inline constexpr std::size_t kLongMatchWorkPerUnit = 16;
inline constexpr std::size_t kLongMatchWorkToStart = 100'000;
inline constexpr std::size_t kSearchMemoryCap = 256 * 1024 * 1024;
inline constexpr std::size_t kPatternsKept = 16;
inline constexpr std::size_t kMaxRe2Groups = 32;
inline constexpr std::size_t kMaxRe2Repeat = 1000;

// The limits one engine's searches run with: the constants above unless set otherwise. Smaller
// ones show the limits on small input (tests) and let a fuzzer try more inputs; a clock of the
// test's own makes the budget run out when the test says.
struct SearchLimits {
  const SearchClock* clock = nullptr;  // null: the searching thread's CPU clock
  std::chrono::nanoseconds budget = kSearchBudget;
  std::size_t memoryCap = kSearchMemoryCap;
  std::uint32_t workPerAttempt = kWorkPerAttempt;
  std::size_t unitsPerAttempt = kUnitsPerAttempt;
  std::size_t attemptsToStart = kAttemptsToStart;
  std::size_t retryWorkPerUnit = kRetryWorkPerUnit;
  std::size_t retryWorkToStart = kRetryWorkToStart;
};

}  // namespace vorlane
