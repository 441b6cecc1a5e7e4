// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "encoding/code_page.h"
#include "regex/compiled_pattern.h"
#include "regex/regex_engine.h"
#include "regex/regex_object.h"

namespace vorlane {
namespace {

using std::chrono::milliseconds;

// Test texts are written in UTF-8 and searched as GBK, as the program searches pages.
Text Gbk(const std::string& utf8) { return Utf8ToAnsi(utf8); }

// The program's two patterns, with the quote marker "#引号" where the page has a double quote.
const Text kLinkPattern = Gbk("<a href=#引号(.*?)?type=d&pos");
const Text kContactPattern = Gbk(
    "<p><span>联系人：</span>(.*?)<span>[\\s\\S]*?<p><span>电话：</span><span>(.*?)</span></p>");

// Searched as the harvest searches: case ignored, single line, global, quote marker on.
bool CreateAsTheHarvest(RegexObject& regex, const Text& pattern, const Text& page) {
  return regex.Create(pattern, page, false, false, true, true);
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
  const std::shared_ptr<const CompiledPattern> compiled =
      CompilePattern(GetParam().pattern, PCRE2_UTF | PCRE2_CASELESS);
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

// Each case finds all its matches within the normal budget, and fails with a budget far below
// what it needs: inside one engine call, or over a global loop of calls that are each cheap.
TEST_P(EngineBudget, SearchFailsOnceItsBudgetIsSpent) {
  const BudgetCase& c = GetParam();
  const std::u16string runsOfA = Repeated(u"aaaaaaaaaaaa!X", c.runs);
  RegexEngine engine;
  engine.SetGlobal(true);
  engine.SetPattern(c.pattern);
  const std::shared_ptr<const MatchCollection> withinBudget = engine.Execute(runsOfA);
  ASSERT_NE(withinBudget, nullptr);
  EXPECT_EQ(withinBudget->Count(), c.matches);

  engine.SetLimits({.budget = milliseconds(1)});
  EXPECT_EQ(engine.Execute(runsOfA), nullptr);
  EXPECT_EQ(engine.Replace(runsOfA, u"-"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, EngineBudget,
    ::testing::Values(BudgetCase{"AcrossTheCallsOfTheGlobalLoop", u"(?:a|a)*Y|X", 1000, 1000},
                      BudgetCase{"InTheSecondAlternative", u"X|(?:a|a)*Y", 1000, 1000},
                      BudgetCase{"InsideOneCallAfterALiteralLead", u"a(?:a|a)*!a", 300, 0},
                      // called out before every item, which is slower
                      BudgetCase{"WithSettingsBeforeThePattern", u"(*NO_AUTO_POSSESS)(?:a|a)*Y|X",
                                 10, 10}),
    [](const auto& tested) { return std::string(tested.param.name); });

// The defaults reach engines made after they are set, and only those.
TEST(EngineDefaultLimits, ApplyToEnginesMadeAfterwards) {
  const std::u16string runsOfA = Repeated(u"aaaaaaaaaaaa!X", 1000);
  const auto search = [&](RegexEngine& engine) {
    engine.SetGlobal(true);
    engine.SetPattern(u"(?:a|a)*Y|X");
    return engine.Execute(runsOfA);
  };
  RegexEngine before;
  RegexEngine::SetDefaultLimits({.budget = milliseconds(1)});
  RegexEngine after;
  RegexEngine::SetDefaultLimits({});
  RegexEngine restored;
  EXPECT_EQ(search(after), nullptr);
  ASSERT_NE(search(before), nullptr);
  ASSERT_NE(search(restored), nullptr);
}

TEST(EngineMemoryCap, MatchRecordsBeyondTheCapFailTheSearch) {
  RegexEngine engine;
  engine.SetGlobal(true);
  engine.SetPattern(u"()()()()()()()()()()");  // a record of 11 offset pairs at every position
  const std::u16string subject(1000, u'x');
  engine.SetLimits({.memoryCap = 1024 * 1024});
  const std::shared_ptr<const MatchCollection> underCap = engine.Execute(subject);
  ASSERT_NE(underCap, nullptr);
  EXPECT_EQ(underCap->Count(), 1001);
  engine.SetLimits({.memoryCap = 100 * 1024});
  EXPECT_EQ(engine.Execute(subject), nullptr);
}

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

// A page of one line, as minified pages come, with anchors that no type marker follows: the
// lazy run of each anchor goes on to the end of the line. At 512 KB several seconds of work.
Text OneLineOfAnchors(std::size_t size) {
  Text page = "<html><body>";
  for (int i = 0; page.size() < size; ++i) {
    page += "<a href=\"/bj/ershouche/" + std::to_string(40000000 + i) + "x.shtml\">car</a> ";
  }
  return page + "</body></html>";
}

struct HostileCase {
  const char* name;
  Text pattern;
  Text text;
  bool quoteMarker;
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class RegexObjectLimits : public ::testing::TestWithParam<HostileCase> {};

// Each would run for seconds or take gigabytes without the limits; each fails and leaves the
// object ready for the next search.
TEST_P(RegexObjectLimits, HostileSearchFailsAndTheNextOneRuns) {
  const HostileCase& c = GetParam();
  RegexObject regex;
  EXPECT_FALSE(regex.Create(c.pattern, c.text, false, false, true, c.quoteMarker));
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.MatchText(1), "");
  EXPECT_EQ(regex.SubMatchText(1, 1), "");
  EXPECT_EQ(regex.SubMatchCount(), 0);
  ASSERT_TRUE(regex.Create("b", "abc"));
  EXPECT_EQ(regex.MatchCount(), 1);
}

std::string EmptyGroups(int count) {
  std::string pattern;
  for (int i = 0; i < count; ++i) pattern += "()";
  return pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, RegexObjectLimits,
    ::testing::Values(HostileCase{"LinkPatternOverOneLineWithoutTypeMarkers", kLinkPattern,
                                  OneLineOfAnchors(512 * 1024), true},
                      HostileCase{"BacktrackingAtEveryRunAcrossTheGlobalLoop", "(?:a|a)*Y|X",
                                  [] {
                                    Text text;
                                    for (int i = 0; i < 100; ++i) text += Text(22, 'a') + "!X";
                                    return text;
                                  }(),
                                  false},
                      HostileCase{"MatchRecordsOfManyEmptyGroups", EmptyGroups(1500),
                                  Text(62000, 'x'), false}),
    [](const auto& tested) { return std::string(tested.param.name); });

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
Text ListingPage(bool minified) {
  constexpr int kLinks = 2000;
  constexpr std::size_t kPageSize = 1 << 20;
  const std::string lineEnd = minified ? "" : "\n";
  Text page =
      Gbk("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>北京二手车</title>"
          "</head><body>" +
          lineEnd);
  const Text description =
      Gbk("<span class=\"desc\">车主自用，定期保养，手续齐全。</span>" + lineEnd);
  for (int i = 0; i < kLinks; ++i) {
    page += Gbk("<li class=\"item\"><a href=\"/bj/ershouche/list" + std::to_string(i) +
                ".html\">上一页 下一页</a>" + lineEnd + "<A HREF=\"http://m.site.example/bj/" +
                std::to_string(40000000 + i) + "x.shtml?psid=" + std::to_string(i) +
                "&type=d&pos=" + std::to_string(i) + "\" class=\"t\">大众 速腾 1.6L</a>" + lineEnd);
    while (page.size() < (i + 1) * kPageSize / kLinks) page += description;
    page += "</li>" + lineEnd;
  }
  return page + "</body></html>";
}

class RealisticListing : public ::testing::TestWithParam<bool> {};

TEST_P(RealisticListing, EveryLinkIsFoundWithinTheLimits) {
  const Text page = ListingPage(GetParam());
  ASSERT_GE(page.size(), 1u << 20);
  RegexObject regex;
  ASSERT_TRUE(CreateAsTheHarvest(regex, kLinkPattern, page));
  ASSERT_EQ(regex.MatchCount(), 2000);
  // On one line each navigation link's lazy run reaches on to the advertisement link after it,
  // which ends the link found.
  for (int i = 1; i <= 2000; ++i) {
    const std::string end = "http://m.site.example/bj/" + std::to_string(40000000 + i - 1) +
                            "x.shtml?psid=" + std::to_string(i - 1) + "&";
    ASSERT_TRUE(regex.SubMatchText(i, 1).ends_with(end)) << i;
  }
  EXPECT_EQ(regex.SubMatchText(2000, 1).starts_with("http://"), !GetParam());
}

INSTANTIATE_TEST_SUITE_P(Layouts, RealisticListing, ::testing::Values(false, true),
                         [](const auto& tested) { return tested.param ? "OneLine" : "Lines"; });

// An advertisement page of 1 MiB: the contact name near the top, a long description of
// paragraphs that start as the telephone's paragraph does, the telephone at the end.
TEST(RealisticAdvertisement, ContactIsFoundWithinTheLimits) {
  std::string html =
      "<html><body><div class=\"contact\"><p><span>联系人：</span>王先生<span>(个人)"
      "</span></p>\n";
  while (html.size() < (1 << 20) - 200) {
    html += "<p><span>车况：</span><span>无事故，定期保养，手续齐全，随时看车。</span></p>\n";
  }
  html += "<p><span>电话：</span><span>138 0000 1234</span></p></div></body></html>";
  RegexObject regex;
  ASSERT_TRUE(CreateAsTheHarvest(regex, kContactPattern, Gbk(html)));
  ASSERT_EQ(regex.MatchCount(), 1);
  EXPECT_EQ(regex.SubMatchText(1, 1), Gbk("王先生"));
  EXPECT_EQ(regex.SubMatchText(1, 2), "138 0000 1234");
}

}  // namespace
}  // namespace vorlane
