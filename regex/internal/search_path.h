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
// Before the search starts, ChooseSearchPath gathers the facts from the pattern and the text and
// picks the row (search_path.cpp, one function):
//   - whether PCRE2 compiles the pattern: a pattern that the dialect (pcre2_dialect.h) or PCRE2
//     refuses is no search at all;
//   - whether RE2 takes the pattern (as above; asked only when the setting could use RE2);
//   - whether the text is well-formed UTF-16: RE2 reads UTF-8, so not lone surrogates;
//   - whether the pattern's multiline anchors meet a carriage return in the text: RE2 puts
//     them at line feeds only.
//
//   setting         compiles  RE2 takes  well-formed  CR at anchors  path          reason
//   --------------  --------  ---------  -----------  -------------  ------------  -------------
//   any             no        any        any          any            none          kPatternRefused
//   PCRE2 only      yes       any        any          any            PCRE2 only    kSetting
//   PCRE2 then RE2  yes       no         any          any            PCRE2 only    kRe2Declines-
//     or RE2 only                                                                  Pattern
//                   yes       yes        no           any            PCRE2 only    kLoneSurrogates
//                   yes       yes        yes          yes            PCRE2 only    kAnchorsMeetCr
//   PCRE2 then RE2  yes       yes        yes          no             PCRE2 then    kRe2Takes
//                                                                    RE2
//   RE2 only        yes       yes        yes          no             RE2 only      kRe2Takes
//
// Within the path an engine can stop before the end of the text, or leave a match's groups to the
// other. What follows is fixed here, and the SearchReport records each time it happened and why:
//
//   path          what happens                           what follows               report
//   ------------  -------------------------------------  -------------------------  ---------------
//   PCRE2 only    a call runs out of JIT stack           the interpreter runs it    interpreterRuns
//                 budget, match limit, heap limit,       the search ends; the       stoppedBy
//                 PCRE2's memory or another error        matches before it stay
//   PCRE2 then    PCRE2's share spent (start positions   RE2 searches on from       takeover, and
//     RE2         or work), or JIT stack, heap limit,    where PCRE2 would have     its reason
//                 PCRE2's memory or another error        searched next
//   RE2 only, or  a match with groups over kLongMatch    PCRE2 finds its groups     groupsFoundBy
//     RE2 after   PCRE2 over its work for them, or its   RE2 finds them             groupsFoundBy
//     a takeover  match ends elsewhere
//   every path    budget or memory cap reached by what   the search ends; the       stoppedBy
//                 is done with a match                   matches before it stay
//
// The program always searches with "PCRE2 then RE2": PCRE2's JIT is the faster on the harvest's
// ordinary pages, 2.6 ms beside RE2's 6.5 ms on a 1 MiB listing and 2.9 ms beside 19.3 ms on a
// 1 MiB advertisement (regex_bench PageShape/ListingOverLines/1MiB+2000Links and
// PageShape/AdvertisementOverLines/1MiB, bare PCRE2 beside bare RE2), so it runs first, within a
// share of work linear in the text; where the share runs out, RE2 takes the search over from where
// PCRE2 would have searched next (SearchReport::takeover). "RE2 only" and "PCRE2 only" hold the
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
//   kUnitsPerAttempt, kAttemptsToStart: n / 64 + 1,024 such start positions. On the one-line
//     listing with 5,000 footer links RE2 takes over early: 2.2 ms, where PCRE2 alone takes 1.7 s
//     (PageShape/OneLineListing/100Ads+5000FooterLinks).
//   kRetryWorkPerUnit, kRetryWorkToStart, kRetriesToStart: an attempt that runs over is tried
//     again alone with (n - start) + 1,000,000 / 4 steps, all retries within n + 1,000,000
//     steps, so that a contact block spanning a 1 MiB page stays with PCRE2: 2.7 ms, where RE2
//     alone takes 19.3 ms (PageShape/AdvertisementOverLines/1MiB).
//   Then RE2, within the limits of RE2 only.
//
// RE2 only, and RE2 after a takeover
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
#include <string_view>

namespace vorlane {

class SearchClock;
class PatternForms;
struct Pcre2Pattern;
struct Re2Pattern;

// Which engines a search may use.
enum class EngineSetting { kPcre2ThenRe2, kRe2Only, kPcre2Only };

// kNoSearch: the pattern was refused, or nothing has been searched yet.
enum class SearchPath { kNoSearch, kPcre2Only, kRe2Only, kPcre2ThenRe2 };

// Why a search took its path: one row of the first table above. kNotSearched: no search yet.
enum class PathReason {
  kNotSearched,
  kPatternRefused,
  kSetting,
  kRe2DeclinesPattern,
  kLoneSurrogates,
  kAnchorsMeetCr,
  kRe2Takes,
};

struct PathChoice {
  SearchPath path = SearchPath::kNoSearch;
  PathReason reason = PathReason::kNotSearched;
  bool operator==(const PathChoice&) const = default;
};

// The row the table picks for this text and pattern, with the code the path runs: PCRE2's for
// every path (RE2's takeover and long-match groups need it too), RE2's where the path uses it.
struct SearchPlan {
  PathChoice choice;
  const Pcre2Pattern* pcre2 = nullptr;
  const Re2Pattern* re2 = nullptr;
};

// Gathers the table's facts and picks its row. `forms` compiles the pattern as the facts need it.
SearchPlan ChooseSearchPath(EngineSetting setting, std::u16string_view subject,
                            PatternForms& forms);

// What ended a search, or PCRE2's part of one, before the end of the text: the second table.
enum class SearchStop {
  kSearchBudget,   // kSearchBudget spent, in PCRE2's callout or by what is done with a match
  kMemoryCap,      // match records or replaced text at the memory cap
  kShareAttempts,  // PCRE2's share of start positions spent
  kShareWork,      // an attempt's share of work spent, and the retries' too
  kMatchLimit,     // a pcre2_match call at kMatchLimit steps
  kHeapLimit,      // the interpreter's heap at its limit
  kJitStack,       // the JIT stack ran out (on PCRE2 then RE2, not run again in the interpreter)
  kPcre2NoMemory,  // PCRE2 could not allocate its match data, context or frames
  kPcre2Error,     // any other negative return of pcre2_match
};

// Why PCRE2 stopped, from what pcre2_match returned on the path: a callout ends a search on its
// budget under PCRE2 only and on its share of start positions under PCRE2 then RE2, and the match
// limit is the share's work there.
SearchStop Pcre2StopOf(SearchPath path, int pcre2Error);

// Who finds the groups of a match RE2 found: the third row of the second table.
enum class GroupsFinder {
  kNoGroups,      // the pattern has none: RE2's match is all there is
  kRe2,           // RE2 again, anchored at both ends of its match
  kPcre2ThenRe2,  // a long match: PCRE2 anchored at it within its work, else RE2
};

GroupsFinder ChooseGroupsFinder(std::size_t groupCount, std::size_t matchBytes);

// How many matches had their groups found by each engine.
struct GroupsFoundBy {
  std::size_t pcre2 = 0;  // matches PCRE2 found, and long ones of RE2's whose groups PCRE2 found
  std::size_t re2 = 0;    // matches RE2 found, groups and all
  std::size_t re2AfterPcre2 = 0;  // of those, long ones that PCRE2 ran over its work for
  bool operator==(const GroupsFoundBy&) const = default;
};

// On PCRE2 then RE2, RE2's takeover of the search from PCRE2.
struct Takeover {
  std::size_t at = 0;             // the unit from which RE2 searched on
  std::size_t matchesBefore = 0;  // the matches PCRE2 found before it
  SearchStop reason = SearchStop::kShareAttempts;
};

// What a search did: its path and why, and everything of the second table that happened on it.
struct SearchReport {
  SearchPath path = SearchPath::kNoSearch;
  PathReason reason = PathReason::kNotSearched;
  std::optional<Takeover> takeover;     // none when PCRE2 found every match itself
  std::optional<SearchStop> stoppedBy;  // none when the search reached the end of the text
  std::size_t interpreterRuns = 0;      // PCRE2 calls run again in the interpreter
  GroupsFoundBy groupsFoundBy;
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
