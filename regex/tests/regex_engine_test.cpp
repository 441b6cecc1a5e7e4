// SPDX-License-Identifier: MIT
#include "regex/internal/regex_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "regex/tests/test_search_clock.h"

namespace vorlane {
namespace {

using ::testing::ElementsAreArray;
using ::testing::Optional;

struct Found {
  std::size_t firstIndex;
  std::u16string value;
  bool operator==(const Found&) const = default;
};

void PrintTo(const Found& found, std::ostream* out) {
  *out << "{" << found.firstIndex << ", " << found.value.size() << " units}";
}

struct Settings {
  bool ignoreCase = false;
  bool multiline = false;
  bool global = true;
};

void Apply(RegexEngine& engine, std::u16string_view pattern, Settings settings) {
  engine.SetIgnoreCase(settings.ignoreCase);
  engine.SetMultiline(settings.multiline);
  engine.SetGlobal(settings.global);
  engine.SetPattern(pattern);
}

std::vector<Found> AllMatches(const MatchCollection& matches) {
  std::vector<Found> found;
  for (int i = 0; i < matches.Count(); ++i) {
    const std::optional<Match> match = matches.Item(i);
    if (!match) break;
    found.push_back({match->FirstIndex(), std::u16string(match->Value())});
  }
  return found;
}

struct SearchCase {
  const char* name;
  std::u16string pattern;
  std::u16string subject;
  Settings settings;
  std::vector<Found> expected;
  PathChoice path;  // under the program's setting, PCRE2 then RE2
};

void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.name; }

// Each match: where it starts, its text, then its groups' texts.
using MatchParts = std::vector<std::pair<std::size_t, std::vector<std::u16string>>>;

MatchParts PartsOf(const MatchCollection& matches) {
  MatchParts parts;
  for (int i = 0; i < matches.Count(); ++i) {
    const Match match = *matches.Item(i);
    std::vector<std::u16string> texts{std::u16string(match.Value())};
    for (int g = 0; g < match.SubMatches().Count(); ++g) {
      texts.emplace_back(*match.SubMatches().Item(g));
    }
    parts.emplace_back(match.FirstIndex(), std::move(texts));
  }
  return parts;
}

struct Searched {
  MatchParts parts;
  SearchReport report;
};

Searched Search(const SearchCase& c, EngineSetting setting, const SearchLimits& limits = {}) {
  RegexEngine engine;
  engine.SetEngineSetting(setting);
  engine.SetLimits(limits);
  Apply(engine, c.pattern, c.settings);
  const std::shared_ptr<const MatchCollection> matches = engine.Execute(c.subject);
  EXPECT_NE(matches, nullptr);
  return {matches ? PartsOf(*matches) : MatchParts(), engine.LastSearch()};
}

// The limits under which RE2 takes over from PCRE2 at every place a search can: after each
// number of start positions (so before every match and between every pair), and after a few
// steps of the first attempt that takes more (so inside a match).
std::vector<SearchLimits> TakeoverEverywhere(std::size_t subjectSize) {
  std::vector<SearchLimits> all;
  for (std::size_t attempts = 0; attempts <= subjectSize + 1; ++attempts) {
    all.push_back({.unitsPerAttempt = SIZE_MAX, .attemptsToStart = attempts});
  }
  for (const std::uint32_t steps : {1u, 4u, 16u, 64u}) {
    all.push_back({.workPerAttempt = steps, .retryWorkPerUnit = 0, .retryWorkToStart = 0});
  }
  return all;
}

// The path a row expects under the program's setting, and why.
constexpr PathChoice kRe2Runs{SearchPath::kPcre2ThenRe2, PathReason::kRe2Takes};
constexpr PathChoice kRe2Declines{SearchPath::kPcre2Only, PathReason::kRe2DeclinesPattern};
constexpr PathChoice kLoneSurrogates{SearchPath::kPcre2Only, PathReason::kLoneSurrogates};
constexpr PathChoice kCrAtAnchors{SearchPath::kPcre2Only, PathReason::kAnchorsMeetCr};

// The table of cases, each under every setting: PCRE2 only, RE2 only, and PCRE2 then RE2 with
// RE2's takeover at every place. Each gives the expected matches, and the groups PCRE2 gives; the
// program's setting takes the row's path, and where that runs RE2, RE2 must have taken over
// before each match.
class EngineSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(EngineSearch, FindsTheScriptingEnginesMatchesUnderEverySetting) {
  const SearchCase& c = GetParam();
  const Searched pcre2 = Search(c, EngineSetting::kPcre2Only);
  EXPECT_EQ(pcre2.report.path, SearchPath::kPcre2Only);
  std::vector<Found> found;
  for (const auto& [start, texts] : pcre2.parts) found.push_back({start, texts[0]});
  ASSERT_THAT(found, ElementsAreArray(c.expected));

  const Searched program = Search(c, EngineSetting::kPcre2ThenRe2);
  EXPECT_EQ(program.report.path, c.path.path);
  EXPECT_EQ(program.report.reason, c.path.reason);
  EXPECT_EQ(program.parts, pcre2.parts) << "PCRE2 then RE2";
  const bool re2Takes = c.path.path == SearchPath::kPcre2ThenRe2;

  const Searched re2 = Search(c, EngineSetting::kRe2Only);
  EXPECT_EQ(re2.report.path, re2Takes ? SearchPath::kRe2Only : SearchPath::kPcre2Only);
  EXPECT_EQ(re2.parts, pcre2.parts) << "RE2 only";

  std::set<std::size_t> takenOverAfter;  // matches PCRE2 had found when RE2 took over
  for (const SearchLimits& limits : TakeoverEverywhere(c.subject.size())) {
    const Searched run = Search(c, EngineSetting::kPcre2ThenRe2, limits);
    const std::optional<Takeover>& takeover = run.report.takeover;
    ASSERT_EQ(run.parts, pcre2.parts)
        << "RE2 took over at " << (takeover ? takeover->at : 0) << " after "
        << limits.attemptsToStart << " attempts, " << limits.workPerAttempt << " steps";
    EXPECT_EQ(run.report.path, c.path.path);
    if (!takeover) continue;
    takenOverAfter.insert(takeover->matchesBefore);
    EXPECT_EQ(takeover->reason, limits.workPerAttempt == kWorkPerAttempt
                                    ? SearchStop::kShareAttempts
                                    : SearchStop::kShareWork);
  }
  if (!re2Takes) return;
  for (std::size_t match = 0; match < c.expected.size(); ++match) {
    EXPECT_TRUE(takenOverAfter.contains(match)) << "no takeover before match " << match + 1;
  }
}

constexpr Settings kMultiline{.multiline = true};
constexpr Settings kFirstOnly{.global = false};
constexpr Settings kIgnoreCase{.ignoreCase = true};

INSTANTIATE_TEST_SUITE_P(
    Syntax, EngineSearch,
    ::testing::Values(
        SearchCase{"DotStopsOnlyAtLineFeed",
                   u"a.b",
                   u"a\nb a\rb a\u2028b",
                   {},
                   {{4, u"a\rb"}, {8, u"a\u2028b"}},
                   kRe2Runs},
        SearchCase{
            "ClassOfAllCrossesLineFeed", u"a[\\s\\S]b", u"a\nb", {}, {{0, u"a\nb"}}, kRe2Runs},
        SearchCase{"DollarOnlyAtVeryEnd", u"a$", u"a\na\n", {}, {}, kRe2Runs},
        SearchCase{"DollarAtEnd", u"a$", u"a\na", {}, {{2, u"a"}}, kRe2Runs},
        SearchCase{"CaretOnlyAtStart", u"^a", u"a\na", {}, {{0, u"a"}}, kRe2Runs},
        SearchCase{"MultilineDollarBeforeLineFeedAndReturn",
                   u"a$",
                   u"a\na\ra",
                   kMultiline,
                   {{0, u"a"}, {2, u"a"}, {4, u"a"}},
                   kCrAtAnchors},
        SearchCase{"MultilineCaretAfterLineFeedAndReturn",
                   u"^.",
                   u"x\ny\rz",
                   kMultiline,
                   {{0, u"x"}, {2, u"y"}, {4, u"z"}},
                   kCrAtAnchors},
        SearchCase{"MultilineCaretAfterFinalLineFeed",
                   u"^",
                   u"a\n",
                   kMultiline,
                   {{0, u""}, {2, u""}},
                   kRe2Runs},
        SearchCase{"MultilineCaretAfterFinalReturn",
                   u"^",
                   u"a\r",
                   kMultiline,
                   {{0, u""}, {2, u""}},
                   kCrAtAnchors},
        SearchCase{"MultilineLeavesEscapedAnchorsLiteral",
                   u"[$^]|\\$|\\^",
                   u"$^a^",
                   kMultiline,
                   {{0, u"$"}, {1, u"^"}, {3, u"^"}},
                   kRe2Runs},
        SearchCase{"WordClassIsAscii",
                   u"\\w+",
                   u"ab \u00e9\u4e2d _9",
                   {},
                   {{0, u"ab"}, {6, u"_9"}},
                   kRe2Runs},
        SearchCase{"SpaceClassIsAscii",
                   u"\\s",
                   u"\u00a0\u3000\u2028\t\v\f\r\n ",
                   {},
                   {{3, u"\t"}, {4, u"\v"}, {5, u"\f"}, {6, u"\r"}, {7, u"\n"}, {8, u" "}},
                   kRe2Runs},
        SearchCase{"DigitClassIsAscii", u"\\d", u"1\uff12", {}, {{0, u"1"}}, kRe2Runs},
        SearchCase{
            "UnicodeAndHexEscapes", u"\\u4E2D\\x41", u"x\u4e2dA", {}, {{1, u"\u4e2dA"}}, kRe2Runs},
        SearchCase{
            "UnsetBackReferenceMatchesEmpty", u"(a)?b\\1", u"b", {}, {{0, u"b"}}, kRe2Declines},
        SearchCase{
            "LazyRepetition", u"<(.*?)>", u"<a><b>", {}, {{0, u"<a>"}, {3, u"<b>"}}, kRe2Runs},
        SearchCase{"IgnoreCase", u"AB", u"ab Ab", kIgnoreCase, {{0, u"ab"}, {3, u"Ab"}}, kRe2Runs},
        SearchCase{"CaseSensitive", u"AB", u"ab Ab", {}, {}, kRe2Runs},
        SearchCase{"FirstMatchOnlyWithoutGlobal", u"a", u"aaa", kFirstOnly, {{0, u"a"}}, kRe2Runs},
        SearchCase{"OffsetsInUtf16Units", u"b", u"\U0001F600b", {}, {{2, u"b"}}, kRe2Runs}),
    [](const auto& tested) { return std::string(tested.param.name); });

INSTANTIATE_TEST_SUITE_P(
    GlobalLoop, EngineSearch,
    ::testing::Values(
        SearchCase{"EmptyPatternGivesOneMatchMoreThanUnits",
                   u"",
                   u"test",
                   {},
                   {{0, u""}, {1, u""}, {2, u""}, {3, u""}, {4, u""}},
                   kRe2Runs},
        SearchCase{"EmptyMatchStepsOverWholeSurrogatePair",
                   u"",
                   u"a\U0001F600b",
                   {},
                   {{0, u""}, {1, u""}, {3, u""}, {4, u""}},
                   kRe2Runs},
        SearchCase{
            "NoRetryAtPlaceOfEmptyMatch", u"(?:)|b", u"b", {}, {{0, u""}, {1, u""}}, kRe2Runs},
        SearchCase{"NonEmptyMatchAfterEmptyOne",
                   u"x*",
                   u"ax",
                   {},
                   {{0, u""}, {1, u"x"}, {2, u""}},
                   kRe2Runs},
        SearchCase{"MatchesDoNotOverlap", u"aa", u"aaaaa", {}, {{0, u"aa"}, {2, u"aa"}}, kRe2Runs},
        SearchCase{"EmptySubject", u"a*", u"", {}, {{0, u""}}, kRe2Runs}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Every pattern is compiled with a callout for the search budget, after its literal first
// characters or before the whole pattern; none of it may change what a pattern matches.
INSTANTIATE_TEST_SUITE_P(
    CalloutPlacement, EngineSearch,
    ::testing::Values(
        SearchCase{"SecondAlternative", u"ab|cd", u"xcdab", {}, {{1, u"cd"}, {3, u"ab"}}, kRe2Runs},
        SearchCase{"QuantifierOnTheLastLiteral",
                   u"abc*d",
                   u"abd abccd",
                   {},
                   {{0, u"abd"}, {4, u"abccd"}},
                   kRe2Runs},
        SearchCase{
            "CountedQuantifierOnTheLastLiteral", u"ab{2}", u"ab abb", {}, {{3, u"abb"}}, kRe2Runs},
        SearchCase{"WholePatternLiteral",
                   u"\u4e2d\u6587",
                   u"x\u4e2d\u6587",
                   {},
                   {{1, u"\u4e2d\u6587"}},
                   kRe2Runs},
        SearchCase{"LiteralNonAsciiLead",
                   u"\u4e2d(.)",
                   u"\u4e2d\u4e2d\u6587",
                   {},
                   {{0, u"\u4e2d\u4e2d"}},
                   kRe2Runs},
        SearchCase{"EscapedLettersInTheLead",
                   u"\\y\\Qa*",
                   u"yQaa yQ",
                   {},
                   {{0, u"yQaa"}, {5, u"yQ"}},
                   kRe2Declines}),
    [](const auto& tested) { return std::string(tested.param.name); });

// The scripting dialect's reading where PCRE2 alone would read the pattern otherwise (a "Not" row
// names what PCRE2 would read): escaped letters the dialect lacks are those letters, \v is the
// vertical tab, there are no POSIX classes.
constexpr Settings kIgnoreCaseMultiline{.ignoreCase = true, .multiline = true};

INSTANTIATE_TEST_SUITE_P(
    Dialect, EngineSearch,
    ::testing::Values(
        SearchCase{"VIsTheVerticalTabAlone",
                   u"\\v",
                   u"a\vb\nc\rd",
                   kIgnoreCase,
                   {{1, u"\v"}},
                   kRe2Declines},
        SearchCase{"VInAClassIsTheVerticalTabAlone",
                   u"[\\v]",
                   u"a\vb\nc\rd",
                   kIgnoreCase,
                   {{1, u"\v"}},
                   kRe2Declines},
        SearchCase{
            "NotStartOfSubject", u"\\A", u"AbA", kIgnoreCase, {{0, u"A"}, {2, u"A"}}, kRe2Declines},
        SearchCase{
            "NotEndOfSubject", u"\\z", u"zbZ", kIgnoreCase, {{0, u"z"}, {2, u"Z"}}, kRe2Declines},
        SearchCase{
            "NotEndBeforeFinalLineFeed", u"\\Z", u"z\n", kIgnoreCase, {{0, u"z"}}, kRe2Declines},
        SearchCase{
            "NotStartOfSearch", u"\\G", u"gG", kIgnoreCase, {{0, u"g"}, {1, u"G"}}, kRe2Declines},
        SearchCase{
            "NotMatchStartReset", u"a\\Kb", u"akb ab", kIgnoreCase, {{0, u"akb"}}, kRe2Declines},
        SearchCase{"NotEndOfQuote", u"a\\Eb", u"aeb ab", kIgnoreCase, {{0, u"aeb"}}, kRe2Declines},
        SearchCase{
            "QuoteQuotesNothing", u"\\Q.\\E", u"q-e .", kIgnoreCase, {{0, u"q-e"}}, kRe2Declines},
        SearchCase{"NotHorizontalSpace",
                   u"\\h",
                   u"h\t H",
                   kIgnoreCase,
                   {{0, u"h"}, {3, u"H"}},
                   kRe2Declines},
        SearchCase{
            "NotLineBreak", u"\\R", u"r\r\nR", kIgnoreCase, {{0, u"r"}, {3, u"R"}}, kRe2Declines},
        SearchCase{"NotEscapeCharacter", u"\\e", u"e\x1b", kIgnoreCase, {{0, u"e"}}, kRe2Declines},
        SearchCase{"NotBell", u"\\a", u"a\a", kIgnoreCase, {{0, u"a"}}, kRe2Declines},
        SearchCase{"NotNonLineFeed", u"\\N", u"n\nx", kIgnoreCase, {{0, u"n"}}, kRe2Declines},
        SearchCase{
            "NotExtendedCluster", u"\\X", u"x\u00e9", kIgnoreCase, {{0, u"x"}}, kRe2Declines},
        SearchCase{"NotProperty", u"\\p{L}", u"ab p{L}", kIgnoreCase, {{3, u"p{L}"}}, kRe2Declines},
        SearchCase{"NotOctalInBraces",
                   u"\\o{101}",
                   u"A" + std::u16string(101, u'o'),
                   kIgnoreCase,
                   {{1, std::u16string(101, u'o')}},
                   kRe2Declines},
        SearchCase{"LetterPcre2Rejects", u"\\y", u"y", kIgnoreCase, {{0, u"y"}}, kRe2Declines},
        SearchCase{
            "NotNamedReference", u"\\k<n>", u"k<n>", kIgnoreCase, {{0, u"k<n>"}}, kRe2Declines},
        SearchCase{"NotNumberedReference", u"\\g1", u"g1", kIgnoreCase, {{0, u"g1"}}, kRe2Declines},
        SearchCase{"NotSingleUnit",
                   u"\\C",
                   u"c\U0001F600C",
                   kIgnoreCase,
                   {{0, u"c"}, {3, u"C"}},
                   kRe2Declines},
        SearchCase{"HexEscapeTakesNoLetterWrittenAfterIt",
                   u"\\x\\a\\e|[\\u\\A\\B\\C\\E]",
                   u"xae\u00ae\uabce",
                   kIgnoreCase,
                   {{0, u"xae"}},
                   kRe2Declines},
        SearchCase{"LettersInAClass",
                   u"[\\B\\N\\R\\X\\p]",
                   u"bnrx\r\n\u00e9p",
                   kIgnoreCase,
                   {{0, u"b"}, {1, u"n"}, {2, u"r"}, {3, u"x"}, {7, u"p"}},
                   kRe2Declines},
        SearchCase{"BackspaceInAClass", u"[\\b]", u"b\b", kIgnoreCase, {{1, u"\b"}}, kRe2Declines},
        SearchCase{"NoPosixClassInAClass",
                   u"[[:alpha:]]+",
                   u"ab:]x",
                   kIgnoreCase,
                   {{2, u":]"}},
                   kRe2Declines},
        SearchCase{"NoPosixClassAsAClass",
                   u"[:alpha:]|[.b.]|[=c=]",
                   u"a:x.=",
                   kIgnoreCase,
                   {{0, u"a"}, {1, u":"}, {3, u"."}, {4, u"="}},
                   kRe2Runs},
        SearchCase{"NoWordStart", u"[[:<:]]", u"ab <]", kIgnoreCase, {{3, u"<]"}}, kRe2Declines},
        SearchCase{"BracketFirstInAClassIsLiteral",
                   u"[]a]|[^]a]",
                   u"]ab",
                   kIgnoreCase,
                   {{0, u"]"}, {1, u"a"}, {2, u"b"}},
                   kRe2Runs},
        SearchCase{"EscapesTheDialectHas",
                   u"\\d\\D\\w\\W\\s\\S\\f\\n\\r\\t\\cJ\\0\\x41\\u0042\\b",
                   u"1a_- x\f\n\r\t\n" + std::u16string(1, u'\0') + u"ab",
                   kIgnoreCase,
                   {{0, u"1a_- x\f\n\r\t\n" + std::u16string(1, u'\0') + u"ab"}},
                   kRe2Declines},
        SearchCase{"EscapedPunctuationAndOtherScripts",
                   u"\\.\\-\\\u4e2d\\\U0001F600",
                   u"x.-\u4e2d\U0001F600",
                   kIgnoreCase,
                   {{1, u".-\u4e2d\U0001F600"}},
                   kRe2Declines},
        SearchCase{"BraceWithoutCountIsLiteral",
                   u"a{,2}|b{2}?|c{ 1 }",
                   u"a{,2}bbbc{ 1 }",
                   kIgnoreCase,
                   {{0, u"a{,2}"}, {5, u"bb"}, {8, u"c{ 1 }"}},
                   kRe2Declines},
        SearchCase{"LookBehind",
                   u"(?<=a)b|(?<!a)c",
                   u"ab ac c",
                   kIgnoreCase,
                   {{1, u"b"}, {6, u"c"}},
                   kRe2Declines},
        SearchCase{"MultilineAnchorAfterABracketBeforeAColon",
                   u"[[:]$",
                   u":\r[",
                   kIgnoreCaseMultiline,
                   {{0, u":"}, {2, u"["}},
                   kRe2Declines},
        SearchCase{"MultilineAnchorAfterQ",
                   u"\\Q$",
                   u"q\rQ",
                   kIgnoreCaseMultiline,
                   {{0, u"q"}, {2, u"Q"}},
                   kRe2Declines}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Every ASCII letter whose escape the dialect lacks, in and outside a class, is that letter.
TEST(EngineDialect, EveryLetterWithoutAnEscapeIsThatLetter) {
  std::u16string subject;
  for (char16_t c = 0; c < 0x80; ++c) subject += c;
  const auto found = [&](std::u16string_view pattern) {
    RegexEngine engine;
    Apply(engine, pattern, {});
    const auto matches = engine.Execute(subject);
    return matches ? AllMatches(*matches) : std::vector<Found>();
  };
  constexpr std::u16string_view kEscapes = u"bBcdDfnrsStuvwWx";
  for (char16_t letter = u'A'; letter <= u'z'; ++letter) {
    const bool isLetter = letter <= u'Z' || letter >= u'a';
    if (!isLetter || kEscapes.find(letter) != std::u16string_view::npos) continue;
    const std::u16string plain(1, letter);
    const std::vector<Found> expected = found(plain);
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(found(u"\\" + plain), expected) << static_cast<char>(letter);
    EXPECT_EQ(found(u"[\\" + plain + u"]"), expected) << static_cast<char>(letter);
  }
  EXPECT_EQ(found(u"[\\B]"), found(u"B"));
}

// Lone surrogates cannot come from GBK, but the engine takes any UTF-16.
INSTANTIATE_TEST_SUITE_P(LoneSurrogates, EngineSearch,
                         ::testing::Values(SearchCase{"TextAroundThemIsSearched",
                                                      u"a+",
                                                      u"a\xd800"
                                                      u"aa\xdc00"
                                                      u"a",
                                                      {},
                                                      {{0, u"a"}, {2, u"aa"}, {5, u"a"}},
                                                      kLoneSurrogates},
                                           SearchCase{"PairAfterLoneHighSurrogate",
                                                      u"\U0001F600",
                                                      u"\xd800\U0001F600",
                                                      {},
                                                      {{1, u"\U0001F600"}},
                                                      kLoneSurrogates},
                                           SearchCase{"EmptyPatternStopsAtEachOfThem",
                                                      u"",
                                                      u"\xdc00\xd800",
                                                      {},
                                                      {{0, u""}, {1, u""}, {2, u""}},
                                                      kLoneSurrogates}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// The subject's UTF-16 is checked once, in blocks; a lone surrogate anywhere in a long subject,
// at either edge of a block too, must send the search to the code that tolerates it: it matches
// nothing there, and everything around it is still searched.
TEST(EngineLoneSurrogates, FoundAnywhereInALongSubject) {
  RegexEngine engine;
  Apply(engine, u"[\\s\\S]", {});
  constexpr std::size_t kLength = 1000;
  for (const std::size_t at : {0u, 1u, 255u, 256u, 257u, 511u, 512u, 700u, 998u, 999u}) {
    for (const char16_t lone : {u'\xd800', u'\xdfff'}) {
      std::u16string subject(kLength, u'a');
      subject[at] = lone;
      const auto matches = engine.Execute(subject);
      ASSERT_NE(matches, nullptr) << at;
      ASSERT_EQ(matches->Count(), static_cast<int>(kLength - 1)) << at;
      const std::size_t next = at == kLength - 1 ? at - 1 : at;
      EXPECT_EQ(matches->Item(static_cast<int>(next))->FirstIndex(), next + (next == at)) << at;
    }
  }
}

TEST(EngineGroups, UnsetGroupReadsEmptyAndIndexesOutsideGiveNothing) {
  RegexEngine engine;
  Apply(engine, u"(a)|(b)", {});
  const auto matches = engine.Execute(u"b");
  ASSERT_NE(matches, nullptr);
  ASSERT_EQ(matches->Count(), 1);
  const SubMatchCollection groups = matches->Item(0)->SubMatches();
  ASSERT_EQ(groups.Count(), 2);
  EXPECT_THAT(groups.Item(0), Optional(std::u16string_view()));
  EXPECT_THAT(groups.Item(1), Optional(std::u16string_view(u"b")));
  EXPECT_EQ(groups.Item(2), std::nullopt);
  EXPECT_EQ(groups.Item(-1), std::nullopt);
  EXPECT_EQ(matches->Item(1), std::nullopt);
  EXPECT_EQ(matches->Item(-1), std::nullopt);
}

TEST(EngineGroups, MatchesOutliveTheEngineAndTheSubject) {
  std::optional<Match> match;
  {
    RegexEngine engine;
    Apply(engine, u"b(c)", {});
    std::u16string subject = u"abc";
    match = engine.Execute(subject)->Item(0);
    subject.assign(u"xxx");
  }
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->Value(), u"bc");
  EXPECT_THAT(match->SubMatches().Item(0), Optional(std::u16string_view(u"c")));
}

TEST(EngineSettings, ChangingThemAppliesToTheNextSearch) {
  RegexEngine engine;
  Apply(engine, u"^a$", {});
  const std::u16string subject = u"A\nA";
  EXPECT_EQ(engine.Execute(subject)->Count(), 0);
  engine.SetIgnoreCase(true);
  engine.SetMultiline(true);
  EXPECT_EQ(engine.Execute(subject)->Count(), 2);
  engine.SetGlobal(false);
  EXPECT_EQ(engine.Execute(subject)->Count(), 1);
  engine.SetPattern(u"x");
  EXPECT_EQ(engine.Execute(subject)->Count(), 0);
  EXPECT_EQ(engine.Pattern(), u"x");
}

// Copies of a RegexObject share one engine and may replace on several threads at once: Replace
// writes nothing. The engine has searched nothing yet, so every code each search needs (for
// well-formed text, for text with a lone surrogate, RE2's) is compiled during the Replace calls
// themselves; ThreadSanitizer reports any of it kept in the shared engine.
TEST(EngineThreads, ReplaceOnOneEngineFromSeveralThreadsAtOnce) {
  RegexEngine engine;
  Apply(engine, u"(\\w)(\\d)", {});
  const RegexEngine& shared = engine;
  const std::u16string wellFormed = u"a1 b2 c3";
  const std::u16string loneSurrogate = u"a1 \xd800 b2";
  constexpr int kThreads = 4;
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        failures[t] += shared.Replace(wellFormed, u"$2$1") != u"1a 2b 3c";
        failures[t] += shared.Replace(loneSurrogate, u"$2$1") != u"1a \xd800 2b";
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

struct ReplaceCase {
  const char* name;
  std::u16string pattern;
  std::u16string subject;
  std::u16string replacement;
  Settings settings;
  std::u16string expected;
};

void PrintTo(const ReplaceCase& c, std::ostream* out) { *out << c.name; }

class EngineReplace : public ::testing::TestWithParam<ReplaceCase> {};

constexpr EngineSetting kEverySetting[] = {EngineSetting::kPcre2ThenRe2, EngineSetting::kRe2Only,
                                           EngineSetting::kPcre2Only};

TEST_P(EngineReplace, ExpandsReferencesLikeTheScriptingEngine) {
  const ReplaceCase& c = GetParam();
  for (const EngineSetting setting : kEverySetting) {
    RegexEngine engine;
    engine.SetEngineSetting(setting);
    Apply(engine, c.pattern, c.settings);
    EXPECT_THAT(engine.Replace(c.subject, c.replacement), Optional(c.expected))
        << static_cast<int>(setting);
  }
}

INSTANTIATE_TEST_SUITE_P(
    References, EngineReplace,
    ::testing::Values(
        ReplaceCase{"Groups", u"(\\w+)@(\\w+)", u"x a@b y", u"$2 at $1", {}, u"x b at a y"},
        ReplaceCase{"WholeMatch", u"b", u"abc", u"[$&]", {}, u"a[b]c"},
        ReplaceCase{"BeforeAndAfter", u"b", u"abc", u"<$`|$'>", {}, u"a<a|c>c"},
        ReplaceCase{"Dollar", u"b", u"abc", u"$$", {}, u"a$c"},
        ReplaceCase{"MissingGroupStaysLiteral", u"(b)", u"abc", u"$2$3", {}, u"a$2$3c"},
        ReplaceCase{"TwoDigitsFallBackToOne", u"(b)", u"abc", u"$10", {}, u"ab0c"},
        ReplaceCase{"LeadingZero", u"(b)", u"abc", u"$01", {}, u"abc"},
        ReplaceCase{"GroupZeroIsLiteral", u"(b)", u"abc", u"$0", {}, u"a$0c"},
        ReplaceCase{"TrailingDollar", u"b", u"abc", u"x$", {}, u"ax$c"},
        ReplaceCase{"OtherCharacterAfterDollar", u"b", u"abc", u"$x", {}, u"a$xc"},
        ReplaceCase{"UnsetGroupIsEmpty", u"(x)?b", u"abc", u"[$1]", {}, u"a[]c"},
        ReplaceCase{"TwelfthGroup",
                    u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)",
                    u"abcdefghijkl",
                    u"$12$11$1",
                    {},
                    u"lka"},
        ReplaceCase{"AllMatchesWithGlobal", u"b", u"abab", u"-", {}, u"a-a-"},
        ReplaceCase{"FirstMatchWithoutGlobal", u"b", u"abab", u"-", kFirstOnly, u"a-ab"},
        ReplaceCase{"EmptyPattern", u"", u"ab", u"-", {}, u"-a-b-"},
        ReplaceCase{"NoMatch", u"z", u"ab", u"-", {}, u"ab"}),
    [](const auto& tested) { return std::string(tested.param.name); });

class EngineRejects : public ::testing::TestWithParam<std::u16string> {};

TEST_P(EngineRejects, MalformedPatternFailsExecuteAndReplace) {
  for (const EngineSetting setting : kEverySetting) {
    for (const bool multiline : {false, true}) {
      RegexEngine engine;
      engine.SetEngineSetting(setting);
      Apply(engine, GetParam(), {.multiline = multiline});
      EXPECT_EQ(engine.Execute(u"ab(c"), nullptr);
      EXPECT_EQ(engine.LastSearch().path, SearchPath::kNoSearch);
      EXPECT_EQ(engine.LastSearch().reason, PathReason::kPatternRefused);
      EXPECT_EQ(engine.Replace(u"ab(c", u"x"), std::nullopt);
      EXPECT_EQ(engine.Pattern(), GetParam());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Patterns, EngineRejects,
                         ::testing::Values(u"(a", u"[a", u"a{2,1}", u"*", u"\\", u"a)", u"a)(b",
                                           u"^*", u"a$+", u"(?<=a+)b",
                                           std::u16string(1, u'\xd800')));

// What PCRE2 has and the scripting dialect lacks is a syntax error there: possessive quantifiers,
// inline settings and comments, atomic, named and branch-reset groups, verbs. \Q quotes nothing.
INSTANTIATE_TEST_SUITE_P(Dialect, EngineRejects,
                         ::testing::Values(u"a++", u"a*+", u"a?+", u"a{2}+", u"a{2,}+", u"a{2,3}+",
                                           u"a+?+", u"(?i)a", u"a(?#c)", u"(?>a)", u"(?P<n>a)",
                                           u"(?<n>a)", u"(?'n'a)", u"(?|a)", u"(?x)a", u"(*UTF)a",
                                           u"(*NO_AUTO_POSSESS)a+b|c", u"a\\Q)("));

// Nested repetition that a backtracking engine tries every way before it fails: PCRE2 stops at
// its match limit and, having found nothing, fails; RE2 runs it in linear time and finds that
// nothing matches. Either way the engine is still usable afterwards.
TEST(EngineLimits, RunawayBacktrackingStopsAtTheMatchLimitOrRunsInLinearTime) {
  const std::u16string subject = std::u16string(40, u'a') + u"b";
  for (const EngineSetting setting : kEverySetting) {
    const bool pcre2Only = setting == EngineSetting::kPcre2Only;
    RegexEngine engine;
    engine.SetEngineSetting(setting);
    Apply(engine, u"(a+)+$", {});
    const auto matches = engine.Execute(subject);
    EXPECT_EQ(matches == nullptr, pcre2Only);
    if (matches) {
      EXPECT_EQ(matches->Count(), 0);
    }
    EXPECT_EQ(engine.LastSearch().stoppedBy,
              pcre2Only ? std::optional(SearchStop::kMatchLimit) : std::nullopt);
    EXPECT_EQ(engine.Replace(subject, u"x").has_value(), !pcre2Only);
    engine.SetPattern(u"b$");
    ASSERT_NE(engine.Execute(subject), nullptr);
    EXPECT_EQ(engine.Execute(subject)->Count(), 1);
  }
}

// Deep enough to run out of JIT stack, so the interpreter runs the call again, for well-formed
// text and for text with a lone surrogate (compiled differently). PCRE2 alone: on the program's
// setting RE2 would take the well-formed one over.
class EngineDeepBacktracking : public ::testing::TestWithParam<std::u16string> {};

TEST_P(EngineDeepBacktracking, StillMatchesBeyondTheJitStack) {
  RegexEngine engine;
  engine.SetEngineSetting(EngineSetting::kPcre2Only);
  // The interpreter's long run is what is tested here, not the search budget, which the slow
  // sanitizer builds would spend on it: the budget's clock stands still.
  const TestSearchClock stopped;
  engine.SetLimits({.clock = &stopped});
  Apply(engine, u"(?:a|b)*c", {});
  const std::u16string run = std::u16string(300'000, u'a') + u"c";
  const std::u16string subject = GetParam() + run;
  const auto matches = engine.Execute(subject);
  ASSERT_NE(matches, nullptr);
  ASSERT_EQ(matches->Count(), 1);
  EXPECT_EQ(matches->Item(0)->FirstIndex(), GetParam().size());
  EXPECT_EQ(matches->Item(0)->Value().size(), run.size());
  EXPECT_EQ(engine.LastSearch().path, SearchPath::kPcre2Only);
  EXPECT_GT(engine.LastSearch().interpreterRuns, 0u);
  EXPECT_EQ(engine.LastSearch().stoppedBy, std::nullopt);
}

// Where PCRE2's share has room for the same deep search, its JIT stack runs out instead: RE2, not
// the interpreter, takes the search over, and says why.
TEST(EngineDeepBacktracking, OutOfJitStackRe2TakesOver) {
  RegexEngine engine;
  const TestSearchClock stopped;
  engine.SetLimits({.clock = &stopped, .workPerAttempt = UINT32_MAX});
  Apply(engine, u"(?:a|b)*c", {});
  const std::u16string subject = std::u16string(300'000, u'a') + u"c";
  const auto matches = engine.Execute(subject);
  ASSERT_NE(matches, nullptr);
  ASSERT_EQ(matches->Count(), 1);
  EXPECT_EQ(matches->Item(0)->Value().size(), subject.size());
  const SearchReport& report = engine.LastSearch();
  EXPECT_EQ(report.path, SearchPath::kPcre2ThenRe2);
  ASSERT_TRUE(report.takeover.has_value());
  EXPECT_EQ(report.takeover->reason, SearchStop::kJitStack);
  EXPECT_EQ(report.interpreterRuns, 0u);
}

INSTANTIATE_TEST_SUITE_P(Subjects, EngineDeepBacktracking,
                         ::testing::Values(u"", std::u16string(1, u'\xdc00')));

}  // namespace
}  // namespace vorlane

namespace vorlane {
namespace {

// Each match as its start and text, then each of its groups as a text.
std::vector<Found> MatchesAndGroups(RegexEngine& engine, const std::u16string& subject) {
  const auto matches = engine.Execute(subject);
  std::vector<Found> found;
  if (!matches) return found;
  for (int i = 0; i < matches->Count(); ++i) {
    const Match match = *matches->Item(i);
    found.push_back({match.FirstIndex(), std::u16string(match.Value())});
    for (int g = 0; g < match.SubMatches().Count(); ++g) {
      found.push_back({0, std::u16string(*match.SubMatches().Item(g))});
    }
  }
  return found;
}

// RE2 finds where a match of several kilobytes starts and ends; its groups come from PCRE2's JIT
// where that can find them within a work limit in proportion to the match, from RE2 otherwise.
// Either way they are PCRE2's groups.
TEST(EngineLongMatches, GroupsArePcre2sWhicheverFindsThem) {
  std::u16string page = u"<P><SPAN>\u8054\u7cfb\u4eba\uff1a</SPAN>Wang<span>x</span></p>\n";
  while (page.size() < 100'000) page += u"<p><span>\u8f66\u51b5</span><span>ok</span></p>\n";
  page += u"<p><span>\u7535\u8bdd\uff1a</span><span>138</span></p>";
  const std::u16string contact =
      u"<p><span>\u8054\u7cfb\u4eba\uff1a</span>(.*?)<span>[\\s\\S]*?<p><span>\u7535\u8bdd\uff1a"
      u"</span><span>(.*?)</span></p>";
  RegexEngine re2;
  re2.SetEngineSetting(EngineSetting::kRe2Only);
  RegexEngine pcre2;
  pcre2.SetEngineSetting(EngineSetting::kPcre2Only);
  for (RegexEngine* engine : {&re2, &pcre2}) {
    Apply(*engine, contact, {.ignoreCase = true});
  }
  const std::vector<Found> expected = MatchesAndGroups(pcre2, page);
  ASSERT_EQ(expected.size(), 3u);
  EXPECT_EQ(expected[1].value, u"Wang");
  EXPECT_EQ(expected[2].value, u"138");
  EXPECT_EQ(MatchesAndGroups(re2, page), expected);
  EXPECT_EQ(re2.LastSearch().path, SearchPath::kRe2Only);
  EXPECT_EQ(re2.LastSearch().groupsFoundBy, (GroupsFoundBy{.pcre2 = 1}));

  // The first alternative splits the run every way before it fails: PCRE2 stops at its work
  // limit, both in its own search (RE2 takes over) and for the groups (RE2 finds them).
  const std::u16string run = u"x" + std::u16string(5000, u'a') + u"b";
  re2.SetEngineSetting(EngineSetting::kPcre2ThenRe2);
  Apply(re2, u"(x(?:a|a)*c|x(?:a|a)*b)(\\w?)", {});
  const auto matches = re2.Execute(run);
  ASSERT_NE(matches, nullptr);
  const SearchReport& report = re2.LastSearch();
  ASSERT_TRUE(report.takeover.has_value());
  EXPECT_EQ(report.takeover->at, 0u);
  EXPECT_EQ(report.takeover->reason, SearchStop::kShareWork);
  EXPECT_EQ(report.groupsFoundBy, (GroupsFoundBy{.re2 = 1, .re2AfterPcre2 = 1}));
  ASSERT_EQ(matches->Count(), 1);
  EXPECT_EQ(matches->Item(0)->SubMatches().Item(0), std::u16string_view(run));
  EXPECT_EQ(matches->Item(0)->SubMatches().Item(1), std::u16string_view());
}

// Links on a line of their own, links followed on their line by a long footer of anchors without
// the marker (where each attempt outgrows PCRE2's share and RE2 takes over), then links again:
// every link is found once, in order, with its group, as PCRE2 alone finds them.
TEST(EngineTakeover, MatchesBeforeAndAfterTheTakeoverAreCompleteAndInOrder) {
  std::u16string page;
  std::vector<std::u16string> links;
  const auto addLinks = [&](int from, int count) {
    for (int i = from; i < from + count; ++i) {
      links.push_back(u"/ad/" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"?");
      page += u"<a href=\"" + links.back() + u"type=d&pos=1\">ad</a>";
    }
  };
  addLinks(0, 10);
  page += u"\n";
  addLinks(10, 10);
  for (int i = 0; i < 2000; ++i)
    page += u"<a href=\"/city/" + std::u16string(3, u'x') + u"\">c</a>";
  page += u"\n";
  addLinks(20, 10);
  const auto groupsOf = [&](EngineSetting setting) {
    RegexEngine engine;
    engine.SetPattern(u"<a href=\"(.*?)?type=d&pos");
    engine.SetIgnoreCase(true);
    engine.SetGlobal(true);
    engine.SetEngineSetting(setting);
    std::vector<std::pair<std::size_t, std::u16string>> found;
    const auto matches = engine.Execute(page);
    if (!matches) return std::make_pair(found, engine.LastSearch());
    EXPECT_TRUE(matches->Complete());
    for (int i = 0; i < matches->Count(); ++i) {
      const Match match = *matches->Item(i);
      found.emplace_back(match.FirstIndex(), std::u16string(*match.SubMatches().Item(0)));
    }
    return std::make_pair(found, engine.LastSearch());
  };
  const auto [takenOver, report] = groupsOf(EngineSetting::kPcre2ThenRe2);
  // PCRE2 found the first twenty links and spent its share in the footer.
  ASSERT_TRUE(report.takeover.has_value());
  EXPECT_EQ(report.takeover->matchesBefore, 20u);
  EXPECT_EQ(report.takeover->reason, SearchStop::kShareWork);
  EXPECT_GT(report.takeover->at, takenOver[19].first);
  EXPECT_LT(report.takeover->at, takenOver[20].first);
  EXPECT_EQ(report.groupsFoundBy, (GroupsFoundBy{.pcre2 = 20, .re2 = 10}));
  ASSERT_EQ(takenOver.size(), links.size());
  for (std::size_t i = 0; i < links.size(); ++i) EXPECT_EQ(takenOver[i].second, links[i]) << i;
  EXPECT_EQ(takenOver, groupsOf(EngineSetting::kPcre2Only).first);
}

// Shapes where PCRE2's attempts run over their share: a match far longer than the share, failing
// long attempts between matches, and both at the start, middle and end of a text. With its
// retries, PCRE2 keeps each of these searches; without them, RE2 takes the first three over (in
// the last, PCRE2 sees that no "z" follows the first match and makes no attempt). Whichever
// engine ends the search, the matches are those of PCRE2 alone.
TEST(EngineTakeover, LongMatchesAndLongFailuresGivePcre2sMatches) {
  const std::u16string filler(20000, u'x');
  const struct {
    std::u16string pattern;
    std::u16string text;
    bool takenOverWithoutRetries;
  } cases[] = {
      {u"<b>(.*?)</b>", u"<b>" + filler + u"</b><b>short</b>", true},
      {u"<b>(.*?)</b>", u"<b>a</b><b>" + filler + u"\n<b>" + filler + u"</b><b>c</b>", true},
      {u"<b>([\\s\\S]*?)<i>(.*?)</i>", u"<b>1<i>2</i>" + filler + u"<b>3" + filler + u"<i>4</i>",
       true},
      {u"a(.*?)z", std::u16string(3000, u'a') + u"z\n" + std::u16string(3000, u'a'), false},
  };
  const SearchLimits withoutRetries{.retryWorkPerUnit = 0, .retryWorkToStart = 0};
  for (const auto& [pattern, text, takenOverWithoutRetries] : cases) {
    SCOPED_TRACE(std::string(pattern.begin(), pattern.end()));
    const SearchCase searched{"", pattern, text, {}, {}, kRe2Runs};
    const Searched expected = Search(searched, EngineSetting::kPcre2Only);
    EXPECT_FALSE(expected.parts.empty());
    const Searched retried = Search(searched, EngineSetting::kPcre2ThenRe2);
    EXPECT_EQ(retried.parts, expected.parts);
    EXPECT_EQ(retried.report.takeover.has_value(), false);
    const Searched takenOver = Search(searched, EngineSetting::kPcre2ThenRe2, withoutRetries);
    EXPECT_EQ(takenOver.parts, expected.parts);
    EXPECT_EQ(takenOver.report.takeover.has_value(), takenOverWithoutRetries);
  }
}

}  // namespace
}  // namespace vorlane
