// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "encoding/code_page.h"
#include "regex/internal/pcre2_pattern.h"
#include "regex/internal/regex_engine.h"
#include "regex/regex_object.h"
#include "regex/tests/scoped_default_search_limits.h"
#include "regex/tests/test_search_clock.h"
#include "testsupport/advertisement_pages.h"
#include "testsupport/gbk_reference.h"
#include "testsupport/listing_pages.h"
#include "tools/minified_pages/minified_pages.h"

namespace vorlane {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// A budget of 1 ms on a clock that moves 100 us at every reading: spent after about ten looks,
// at a start position or a match, wherever the search is and however fast the build.
constexpr milliseconds kShortBudget{1};
constexpr microseconds kStepPerLook{100};

// Test texts are written in UTF-8 and searched as GBK, as the program searches pages.
using test::Gbk;

// The program's two patterns, with the quote marker "#引号" where the page has a double quote.
const Text kLinkPattern = Gbk("<a href=#引号(.*?)?type=d&pos");
const Text kContactPattern = Gbk(
    "<p><span>联系人：</span>(.*?)<span>[\\s\\S]*?<p><span>电话：</span><span>(.*?)</span></p>");

// Searched as the harvest searches: case ignored, single line, global, quote marker on, and the
// page given up by the caller, so that its engine form is made as the harvest makes it.
bool CreateAsTheHarvest(RegexObject& regex, const Text& pattern, Text page) {
  return regex.Create(pattern, std::move(page), false, false, true, true);
}

std::u16string Repeated(std::u16string_view part, int times) {
  std::u16string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

struct JitCase {
  const char* name;
  std::u16string pattern;
  std::u16string subject;
};

void PrintTo(const JitCase& c, std::ostream* out) { *out << c.name; }

class BudgetCallout : public ::testing::TestWithParam<JitCase> {};

int CountCallout(pcre2_callout_block* /*block*/, void* count) {
  ++*static_cast<int*>(count);
  return 0;
}

// The budget's callout must not cost the machine code: the patterns still compile for the JIT,
// and the JIT code alone (pcre2_jit_match) calls the budget out.
TEST_P(BudgetCallout, PatternsRunInTheJitAndCallOut) {
  const std::shared_ptr<const Pcre2Pattern> compiled =
      CompilePcre2Pattern(GetParam().pattern, PCRE2_UTF | PCRE2_CASELESS);
  ASSERT_NE(compiled, nullptr);
  std::size_t jitSize = 0;
  ASSERT_EQ(pcre2_pattern_info(compiled->code.get(), PCRE2_INFO_JITSIZE, &jitSize), 0);
  EXPECT_GT(jitSize, 0u);

  const Pcre2MatchContext context(pcre2_match_context_create(nullptr));
  int callouts = 0;
  pcre2_set_callout(context.get(), CountCallout, &callouts);
  const Pcre2MatchData data(pcre2_match_data_create_from_pattern(compiled->code.get(), nullptr));
  const std::u16string& subject = GetParam().subject;
  EXPECT_GT(pcre2_jit_match(compiled->code.get(), Pcre2Units(subject), subject.size(), 0, 0,
                            data.get(), context.get()),
            0);
  EXPECT_GT(callouts, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, BudgetCallout,
    ::testing::Values(JitCase{"ListingLinks", u"<a href=\"(.*?)?type=d&pos",
                              u"<li><a href=\"/1.html?type=d&pos"},
                      JitCase{"Contact",
                              u"<p><span>\u8054\u7cfb\u4eba\uff1a</span>(.*?)<span>[\\s\\S]*?"
                              u"<p><span>\u7535\u8bdd\uff1a</span><span>(.*?)</span></p>",
                              u"<p><span>\u8054\u7cfb\u4eba\uff1a</span>W<span></span></p>\n"
                              u"<p><span>\u7535\u8bdd\uff1a</span><span>138</span></p>"},
                      JitCase{"Alternatives", u"(?:a|a)*Y|X", u"aa!X"}),
    [](const auto& tested) { return std::string(tested.param.name); });

struct BudgetCase {
  const char* name;
  std::u16string pattern;
  int runs;  // of a, each of which (?:a|a)* splits every way before it fails
  int matches;
};

void PrintTo(const BudgetCase& c, std::ostream* out) { *out << c.name; }

class EngineBudget : public ::testing::TestWithParam<BudgetCase> {};

std::vector<std::size_t> Starts(const MatchCollection& matches) {
  std::vector<std::size_t> starts;
  for (int i = 0; i < matches.Count(); ++i) starts.push_back(matches.Item(i)->FirstIndex());
  return starts;
}

// PCRE2 finds every match within the normal budget. With a budget far below
// what the search needs (spent inside one engine call, or over a global loop of calls that are
// each cheap) the search stops: the matches found before stay, none after; Replace fails.
TEST_P(EngineBudget, SearchStopsOnceItsBudgetIsSpentAndKeepsWhatItFound) {
  const BudgetCase& c = GetParam();
  const std::u16string runsOfA = Repeated(u"aaaaaaaaaaaa!X", c.runs);
  RegexEngine engine;
  engine.SetEngineSetting(EngineSetting::kPcre2Only);
  engine.SetGlobal(true);
  engine.SetPattern(c.pattern);
  const TestSearchClock stopped;
  engine.SetLimits({.clock = &stopped});
  const std::shared_ptr<const MatchCollection> withinBudget = engine.Execute(runsOfA);
  ASSERT_NE(withinBudget, nullptr);
  ASSERT_EQ(withinBudget->Count(), c.matches);

  const TestSearchClock moving(kStepPerLook);
  engine.SetLimits({.clock = &moving, .budget = kShortBudget});
  const std::shared_ptr<const MatchCollection> cut = engine.Execute(runsOfA);
  EXPECT_EQ(engine.LastSearch().stoppedBy, SearchStop::kSearchBudget);
  if (cut != nullptr) {
    ASSERT_GT(cut->Count(), 0);  // a search that found nothing fails
    ASSERT_LT(cut->Count(), c.matches);
    std::vector<std::size_t> expected = Starts(*withinBudget);
    expected.resize(static_cast<std::size_t>(cut->Count()));
    EXPECT_EQ(Starts(*cut), expected);
  }
  EXPECT_EQ(engine.Replace(runsOfA, u"-"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, EngineBudget,
    ::testing::Values(BudgetCase{"AcrossTheCallsOfTheGlobalLoop", u"(?:a|a)*Y|X", 1000, 1000},
                      BudgetCase{"InTheSecondAlternative", u"X|(?:a|a)*Y", 1000, 1000},
                      BudgetCase{"InsideOneCallAfterALiteralLead", u"a(?:a|a)*!a", 300, 0}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Cheap matches, then a stretch where every start position backtracks without end: the search
// stops there on its budget or the match limit, and everything before it stays, in order.
TEST(EngineBudget, MatchesBeforeTheHostileStretchAreKept) {
  const std::u16string subject = Repeated(u"'ab' \"cd\" ", 100) + std::u16string(30, u'a') + u"!";
  RegexEngine engine;
  engine.SetGlobal(true);
  engine.SetPattern(u"(['\"])\\w+\\1|(?:a|a)*Y");  // a back reference: PCRE2 runs it
  const std::shared_ptr<const MatchCollection> matches = engine.Execute(subject);
  ASSERT_NE(matches, nullptr);
  ASSERT_EQ(matches->Count(), 200);
  EXPECT_EQ(matches->Item(0)->Value(), u"'ab'");
  EXPECT_EQ(matches->Item(199)->Value(), u"\"cd\"");
  EXPECT_EQ(matches->Item(199)->FirstIndex(), 99 * 10u + 5u);
  EXPECT_EQ(engine.Replace(subject, u"-"), std::nullopt);
}

// The defaults reach engines made after they are set, and only those.
TEST(EngineDefaultLimits, ApplyToEnginesMadeAfterwards) {
  const std::u16string runsOfA = Repeated(u"aaaaaaaaaaaa!X", 1000);
  const auto search = [&](RegexEngine& engine) {
    engine.SetEngineSetting(EngineSetting::kPcre2Only);
    engine.SetGlobal(true);
    engine.SetPattern(u"(?:a|a)*Y|X");
    const std::shared_ptr<const MatchCollection> matches = engine.Execute(runsOfA);
    return matches ? matches->Count() : 0;
  };
  const TestSearchClock stopped;
  const ScopedDefaultSearchLimits stoppedClock({.clock = &stopped});
  RegexEngine before;
  const TestSearchClock moving(kStepPerLook);
  std::optional<ScopedDefaultSearchLimits> shortBudget(
      std::in_place, SearchLimits{.clock = &moving, .budget = kShortBudget});
  RegexEngine after;
  shortBudget.reset();
  RegexEngine restored;
  EXPECT_LT(search(after), 1000);
  EXPECT_EQ(search(before), 1000);
  EXPECT_EQ(search(restored), 1000);
}

class EngineMemoryCap : public ::testing::TestWithParam<EngineSetting> {};

// Match records stop at the cap: those within it stay, Replace fails.
TEST_P(EngineMemoryCap, MatchRecordsBeyondTheCapAreNotKept) {
  RegexEngine engine;
  engine.SetEngineSetting(GetParam());
  engine.SetGlobal(true);
  engine.SetPattern(u"()()()()()()()()()()");  // a record of 11 offset pairs at every position
  const std::u16string subject(1000, u'x');
  engine.SetLimits({.memoryCap = 1024 * 1024});
  const std::shared_ptr<const MatchCollection> underCap = engine.Execute(subject);
  ASSERT_NE(underCap, nullptr);
  EXPECT_EQ(underCap->Count(), 1001);
  EXPECT_EQ(engine.LastSearch().stoppedBy, std::nullopt);
  constexpr std::size_t kCap = 100 * 1024;
  engine.SetLimits({.memoryCap = kCap});
  const std::shared_ptr<const MatchCollection> atCap = engine.Execute(subject);
  ASSERT_NE(atCap, nullptr);
  EXPECT_EQ(engine.LastSearch().stoppedBy, SearchStop::kMemoryCap);
  ASSERT_EQ(atCap->Count(), static_cast<int>(kCap / sizeof(std::size_t) / 22));
  EXPECT_EQ(atCap->Item(atCap->Count() - 1)->FirstIndex(),
            static_cast<std::size_t>(atCap->Count() - 1));
  EXPECT_EQ(engine.Replace(subject, Repeated(u"-", 100)), std::nullopt);  // 200 KB
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineMemoryCap,
                         ::testing::Values(EngineSetting::kPcre2ThenRe2, EngineSetting::kRe2Only,
                                           EngineSetting::kPcre2Only));

struct ReplaceCapCase {
  const char* name;
  std::u16string pattern;
  std::u16string replacement;
  std::size_t replacedSize;
};

void PrintTo(const ReplaceCapCase& c, std::ostream* out) { *out << c.name; }

class EngineReplaceCap : public ::testing::TestWithParam<ReplaceCapCase> {};

// About 2 MB of replaced text from 1,000 units, built up over many matches or in one.
TEST_P(EngineReplaceCap, ReplacedTextBeyondTheCapFailsReplace) {
  const ReplaceCapCase& c = GetParam();
  RegexEngine engine;
  engine.SetGlobal(true);
  engine.SetPattern(c.pattern);
  const std::u16string subject(1000, u'x');
  engine.SetLimits({.memoryCap = 4 * 1024 * 1024});
  const std::optional<std::u16string> underCap = engine.Replace(subject, c.replacement);
  ASSERT_TRUE(underCap.has_value());
  EXPECT_EQ(underCap->size(), c.replacedSize);
  engine.SetLimits({.memoryCap = 1024 * 1024});
  EXPECT_EQ(engine.Replace(subject, c.replacement), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Replacements, EngineReplaceCap,
    ::testing::Values(ReplaceCapCase{"TextAroundEveryMatch", u"", u"$`$'", 1001 * 1000 + 1000},
                      ReplaceCapCase{"OneMatchExpandedManyTimes", u"^", Repeated(u"$'", 1000),
                                     1000 * 1000 + 1000}),
    [](const auto& tested) { return std::string(tested.param.name); });

struct HostileSearchCase {
  const char* name;
  Text pattern;
  Text text;
  bool quoteMarker;
  int matches;    // found before the limit
  bool replaced;  // whether Replace gets through: a budget or match limit fails it
};

void PrintTo(const HostileSearchCase& c, std::ostream* out) { *out << c.name; }

class RegexObjectLimits : public ::testing::TestWithParam<HostileSearchCase> {};

// Each would run for seconds or take gigabytes without the limits; each stops at its limit, keeps
// the matches found before it (and fails when there are none), and leaves the object ready for
// the next search.
TEST_P(RegexObjectLimits, HostileSearchKeepsWhatItFoundAndTheNextOneRuns) {
  const HostileSearchCase& c = GetParam();
  RegexObject regex;
  EXPECT_EQ(regex.Create(c.pattern, c.text, false, false, true, c.quoteMarker), c.matches > 0);
  ASSERT_EQ(regex.MatchCount(), c.matches);
  EXPECT_EQ(regex.MatchText(c.matches + 1), "");
  EXPECT_EQ(regex.Replace("-").empty(), !c.replaced);
  ASSERT_TRUE(regex.Create("b", "abc"));
  EXPECT_EQ(regex.MatchCount(), 1);
}

std::string EmptyGroups(int count) {
  std::string pattern;
  for (int i = 0; i < count; ++i) pattern += "()";
  return pattern;
}

// Runs of a that (?:a|a)* splits every way, too many for the match limit at the first start
// position; the back reference keeps the pattern from RE2.
Text RunsOfA(int runs) {
  Text text;
  for (int i = 0; i < runs; ++i) text.append(30, 'a').append("!X");
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, RegexObjectLimits,
    ::testing::Values(HostileSearchCase{"BacktrackingBeforeAnyMatch", "(?:a|a)*Y|(X)\\1?",
                                        RunsOfA(3), false, 0, false},
                      HostileSearchCase{"BacktrackingAfterTheFirstMatches", "(?:a|a)*Y|(X)\\1?",
                                        "X-X-X" + RunsOfA(3), false, 3, false}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A record of 1,501 offset pairs at every position: the records stop at the memory cap (or the
// budget, whichever comes first); those kept are the first matches, in order.
TEST(RegexObjectLimits, MatchRecordsOfManyEmptyGroupsStopAtTheCap) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create(EmptyGroups(1500), Text(62000, 'x'), false, false, true, false));
  const int count = regex.MatchCount();
  ASSERT_GT(count, 0);
  EXPECT_LE(count, static_cast<int>(kSearchMemoryCap / sizeof(std::size_t) / 3002));
  EXPECT_EQ(regex.SubMatchCount(), 1500);
  int position = 0;
  EXPECT_EQ(regex.SubMatchText(count, 1500, &position), "");
  EXPECT_EQ(position, 0);
  EXPECT_EQ(regex.MatchText(count + 1), "");
}

// A listing page served as one line, as minified sites serve it: the advertisement links, then a
// footer of other links (cities, brands) without the advertisement marker. To a backtracking
// engine each footer anchor's lazy run goes on to the end of the line, the square of the footer.
constexpr std::string_view kAdvertisementBase = "http://m.site.example/bj/ershouche/4000";

Text OneLineListing(int advertisements, int footerLinks) {
  return Gbk(test::OneLineListing(kAdvertisementBase, advertisements, footerLinks));
}

struct ListingCase {
  int advertisements;
  int footerLinks;
  std::size_t minimumSize;
};

void PrintTo(const ListingCase& c, std::ostream* out) { *out << c.footerLinks; }

class OneLineListingPage : public ::testing::TestWithParam<ListingCase> {};

TEST_P(OneLineListingPage, EveryAdvertisementLinkIsFound) {
  const ListingCase& c = GetParam();
  const Text page = OneLineListing(c.advertisements, c.footerLinks);
  ASSERT_GE(page.size(), c.minimumSize);
  RegexObject regex;
  ASSERT_TRUE(CreateAsTheHarvest(regex, kLinkPattern, page));
  ASSERT_EQ(regex.MatchCount(), c.advertisements);
  for (int i = 1; i <= c.advertisements; ++i) {
    // The group ends before the marker's "type", so it keeps the '?'.
    ASSERT_EQ(regex.SubMatchText(i, 1),
              test::OneLineListingAddress(kAdvertisementBase, i - 1) + "?")
        << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Footers, OneLineListingPage,
                         ::testing::Values(ListingCase{100, 3000, 200'000},
                                           ListingCase{100, 5000, 330'000},
                                           ListingCase{0, 9000, 512 * 1024},
                                           // Thousands of links, as big sites list them: the
                                           // limits that bound the search must drop none.
                                           ListingCase{5000, 0, 400'000},
                                           ListingCase{5000, 5000, 800'000}),
                         [](const auto& tested) {
                           return std::to_string(tested.param.advertisements) + "LinksThen" +
                                  std::to_string(tested.param.footerLinks) + "FooterLinks";
                         });

// An advertisement page of one line: the seller's contact block, then a second contact label
// without a telephone part, then a long run of paragraph markup that the contact pattern's
// middle part would otherwise try at every paragraph.
TEST(OneLineAdvertisementPage, ContactIsFoundWhateverFollowsASecondLabel) {
  for (const std::size_t markup : {std::size_t{64} << 10, std::size_t{1} << 20}) {
    RegexObject regex;
    ASSERT_TRUE(
        CreateAsTheHarvest(regex, kContactPattern,
                           Gbk(test::OneLineAdvertisement("王先生", "138 0000 1234", markup))));
    ASSERT_EQ(regex.MatchCount(), 1) << markup;
    EXPECT_EQ(regex.SubMatchText(1, 1), Gbk("王先生"));
    EXPECT_EQ(regex.SubMatchText(1, 2), "138 0000 1234");
  }
}

// The same search through PCRE2 alone, which has no other guard than its limits:
// the links before the footer come back all the same.
TEST(OneLineListingPage, Pcre2AloneKeepsTheLinksFoundBeforeItsBudget) {
  const std::u16string page = GbkToUtf16(OneLineListing(100, 3000));
  RegexEngine engine;
  engine.SetEngineSetting(EngineSetting::kPcre2Only);
  engine.SetIgnoreCase(true);
  engine.SetGlobal(true);
  engine.SetPattern(u"<a href=\"(.*?)?type=d&pos");
  // About 280 looks: one at each of the 100 links' start positions and one at each link found,
  // then a few dozen footer anchors, each of which runs on to the end of the line.
  const TestSearchClock moving(std::chrono::nanoseconds(3500));
  engine.SetLimits({.clock = &moving, .budget = kShortBudget});
  const std::shared_ptr<const MatchCollection> links = engine.Execute(page);
  ASSERT_NE(links, nullptr);
  ASSERT_EQ(links->Count(), 100);
  EXPECT_EQ(links->Item(99)->SubMatches().Item(0),
            GbkToUtf16(test::OneLineListingAddress(kAdvertisementBase, 99) + "?"));
}

TEST(RegexObjectLimits, ReplaceWithTheTextAroundEveryMatchFailsAndTheObjectStaysUsable) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("", Text(41000, 'x')));
  ASSERT_EQ(regex.MatchCount(), 41002);  // the terminator is searched too
  EXPECT_EQ(regex.Replace("$`$'"), "");
  EXPECT_EQ(regex.Replace("-").size(), 41000u + 41001u);  // cut at the searched terminator
}

// A listing page of 1 MiB with 2,000 advertisement links as the site writes it: Chinese titles
// and descriptions, navigation links that are no advertisements, upper-case tags. One line when
// minified.
const Text& ListingPage(bool minified) {
  return minified ? test::MebibyteListingPageOnOneLine() : test::MebibyteListingPage();
}

class RealisticListing : public ::testing::TestWithParam<bool> {};

TEST_P(RealisticListing, EveryLinkIsFoundWithinTheLimits) {
  const Text& page = ListingPage(GetParam());
  ASSERT_GE(page.size(), 850u << 10);
  RegexObject regex;
  ASSERT_TRUE(CreateAsTheHarvest(regex, kLinkPattern, page));
  ASSERT_EQ(regex.MatchCount(), test::kMebibyteListingLinks);
  // On one line each navigation link's lazy run reaches on to the advertisement link after it,
  // which ends the link found.
  for (int i = 0; i < test::kMebibyteListingLinks; ++i) {
    const std::string end = "http://m.site.example/bj/ershouche/" + std::to_string(40000000 + i) +
                            "x.shtml?psid=" + std::to_string(9000 + i) +
                            "&entinfo=" + std::to_string(i) + "&";
    ASSERT_TRUE(regex.SubMatchText(i + 1, 1).ends_with(end)) << i;
  }
  EXPECT_EQ(regex.SubMatchText(2000, 1).starts_with("http://"), !GetParam());
}

INSTANTIATE_TEST_SUITE_P(Layouts, RealisticListing, ::testing::Values(false, true),
                         [](const auto& tested) { return tested.param ? "OneLine" : "Lines"; });

// An advertisement page of 1 MiB: the contact name near the top, a long description of
// paragraphs that start as the telephone's paragraph does, the telephone at the end.
TEST(RealisticAdvertisement, ContactIsFoundWithinTheLimits) {
  RegexObject regex;
  ASSERT_TRUE(CreateAsTheHarvest(regex, kContactPattern,
                                 Gbk(test::LongAdvertisementPage("王先生", 17, 1 << 20))));
  ASSERT_EQ(regex.MatchCount(), 1);
  EXPECT_EQ(regex.SubMatchText(1, 1), Gbk("王先生"));
  EXPECT_EQ(regex.SubMatchText(1, 2), test::SellerPhone(17));
}

}  // namespace
}  // namespace vorlane
