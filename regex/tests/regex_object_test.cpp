// SPDX-License-Identifier: MIT
#include "regex/regex_object.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>

#include "regex/tests/scoped_default_search_limits.h"
#include "regex/tests/test_search_clock.h"
#include "testsupport/gbk_reference.h"

namespace vorlane {
namespace {

// Test texts are written in UTF-8 and searched as GBK, as the program searches pages.
using test::Gbk;

TEST(RegexObjectCreate, OptionalGroupOverTwoMatchesWithAllOptionsAbsent) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("a(b)?", "ab ac"));
  ASSERT_EQ(regex.MatchCount(), 2);
  EXPECT_EQ(regex.MatchText(1), "ab");
  EXPECT_EQ(regex.MatchText(2), "a");
  EXPECT_EQ(regex.SubMatchText(1, 1), "b");
  EXPECT_EQ(regex.SubMatchText(2, 1), "");
  EXPECT_EQ(regex.SubMatchCount(), 1);
}

TEST(RegexObjectCreate, CaseIsIgnoredUnlessCaseSensitiveIsGiven) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("A(b)?", "ab ac", true));
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.SubMatchCount(), 0);
  ASSERT_TRUE(regex.Create("A(b)?", "ab ac"));
  EXPECT_EQ(regex.MatchCount(), 2);
}

TEST(RegexObjectCreate, QuoteMarkerStandsForADoubleQuoteOnlyWhenAskedFor) {
  const Text pattern = Gbk("#引号(.*?)#引号");
  const Text page = Gbk("<a href=\"地址\">");
  RegexObject regex;
  ASSERT_TRUE(regex.Create(pattern, page, false, false, true, true));
  ASSERT_EQ(regex.MatchCount(), 1);
  EXPECT_EQ(regex.SubMatchText(1, 1), Gbk("地址"));
  EXPECT_EQ(regex.GetPattern(), "\"(.*?)\"");

  ASSERT_TRUE(regex.Create(pattern, page, false, false, true));
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.GetPattern(), pattern);
  ASSERT_TRUE(regex.Create(pattern, Gbk("x#引号y#引号")));
  ASSERT_EQ(regex.MatchCount(), 1);
  EXPECT_EQ(regex.SubMatchText(1, 1), "y");
}

// The pattern's marker is matched byte for byte, unlike a text marker's, which must begin where a
// character begins: after a lone lead byte, whose pair the marker's '#' would complete, it is
// still a double quote.
TEST(RegexObjectCreate, QuoteMarkerIsReplacedByteForByteEvenAfterALoneLeadByte) {
  const Text pattern = "a\xBA" + Gbk("#引号");
  RegexObject regex;
  ASSERT_TRUE(regex.Create(pattern, "x\"", false, false, true, true));
  EXPECT_EQ(regex.GetPattern(), "a?\"");  // the lone lead byte converts to '?', a quantifier
  ASSERT_EQ(regex.MatchCount(), 1);
  EXPECT_EQ(regex.MatchText(1), "\"");
}

TEST(RegexObjectCreate, MalformedPatternFailsAndLeavesEveryReadingEmpty) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("a", "aaa"));
  EXPECT_FALSE(regex.Create("(a", "aaa"));
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.SubMatchCount(), 0);
  EXPECT_EQ(regex.MatchText(1), "");
  EXPECT_EQ(regex.SubMatchText(1, 1), "");
  EXPECT_EQ(regex.Replace("x"), "");
  // The engine was made before it rejected the pattern, and still holds it.
  EXPECT_EQ(regex.GetPattern(), "(a");
}

// The pattern is read in the scripting dialect, not as PCRE2 would read it: \v is the vertical
// tab alone, an escaped letter the dialect lacks is that letter, there are no POSIX classes, and
// a possessive quantifier is a syntax error.
TEST(RegexObjectCreate, PatternsAreReadInTheScriptingDialect) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("\\v", "a\vb\nc\rd"));
  ASSERT_EQ(regex.MatchCount(), 1);
  EXPECT_EQ(regex.MatchText(1), "\v");
  ASSERT_TRUE(regex.Create("\\A", "AbA"));
  EXPECT_EQ(regex.MatchCount(), 2);
  ASSERT_TRUE(regex.Create("[[:alpha:]]+", "ab:]x"));
  ASSERT_EQ(regex.MatchCount(), 1);
  EXPECT_EQ(regex.MatchText(1), ":]");
  EXPECT_FALSE(regex.Create("a++", "aaa"));
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.MatchText(1), "");
}

TEST(RegexObjectCreate, GlobalFalseCountsAtMostOneMatch) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("a", "aaa", false, false, false));
  EXPECT_EQ(regex.MatchCount(), 1);
}

TEST(RegexObjectCreate, DotStopsAtLineFeedAndClassOfAllDoesNot) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("a.b", "a\nb a\rb"));
  ASSERT_EQ(regex.MatchCount(), 1);
  EXPECT_EQ(regex.MatchText(1), "a\rb");
  ASSERT_TRUE(regex.Create("a[\\s\\S]b", "a\nb"));
  EXPECT_EQ(regex.MatchCount(), 1);
}

// The terminator is searched as a final U+0000 character: a match can take it in, and reads
// back cut before it.
TEST(RegexObjectCreate, TerminatorIsPartOfTheSearchedText) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("[\\s\\S]", "ab"));
  ASSERT_EQ(regex.MatchCount(), 3);
  EXPECT_EQ(regex.MatchText(3), "");
  ASSERT_TRUE(regex.Create("b$", "ab", false, false));
  EXPECT_EQ(regex.MatchCount(), 0);
  ASSERT_TRUE(regex.Create("b\\x00$", "ab", false, false));
  EXPECT_EQ(regex.MatchCount(), 1);
  EXPECT_EQ(regex.MatchText(1), "b");
}

TEST(RegexObjectCreate, ChineseTextAndSubmatchesComeBackAsGbk) {
  RegexObject regex;
  ASSERT_TRUE(
      regex.Create(Gbk("联系人：(.*?)，电话：(\\d+)"), Gbk("联系人：王先生，电话：13800000000")));
  ASSERT_EQ(regex.MatchCount(), 1);
  EXPECT_EQ(regex.SubMatchCount(), 2);
  EXPECT_EQ(regex.SubMatchText(1, 1), Gbk("王先生"));
  EXPECT_EQ(regex.SubMatchText(1, 2), "13800000000");
}

// The two patterns the harvest uses, on pages as the site writes them.
TEST(RegexObjectCreate, ListingLinkPatternFindsEachAdvertisementLink) {
  const Text page =
      Gbk("<li><a href=\"http://m.site.example/bj/1.html?type=d&pos=1\">一</a></li>\n"
          "<li><A HREF=\"/bj/2.html?from=x&type=d&pos=2\">二</A></li>\n"
          "<li><a href=\"/bj/3.html\">no type</a></li>\n"
          "<li><a href=\"/bj/4.html\ntype=d&pos=4\">broken by a line feed</a></li>\n"
          "<li><a href=\"http://m.site.example/bj/1.html?type=d&pos=5\">again</a></li>\n");
  RegexObject regex;
  ASSERT_TRUE(regex.Create(Gbk("<a href=#引号(.*?)?type=d&pos"), page, false, false, true, true));
  ASSERT_EQ(regex.MatchCount(), 3);
  EXPECT_EQ(regex.SubMatchText(1, 1), "http://m.site.example/bj/1.html?");
  EXPECT_EQ(regex.SubMatchText(2, 1), "/bj/2.html?from=x&");
  EXPECT_EQ(regex.SubMatchText(3, 1), "http://m.site.example/bj/1.html?");
}

TEST(RegexObjectCreate, ContactPatternSpansLinesBetweenNameAndTelephone) {
  const Text page = Gbk(
      "<div>\r\n<P><SPAN>联系人：</SPAN>李女士<span>(个人)</span></p>\r\n<p>车况良好</p>\n"
      "<p><span>电话：</span><span>139 0000 1111</span></p>\n"
      "<p><span>联系人：</span>second<span></span></p><p><span>电话：</span><span>2</span></p>");
  RegexObject regex;
  ASSERT_TRUE(regex.Create(Gbk("<p><span>联系人：</span>(.*?)<span>[\\s\\S]*?<p><span>电话：</"
                               "span><span>(.*?)</span></p>"),
                           page, false, false, true, true));
  ASSERT_EQ(regex.MatchCount(), 2);
  EXPECT_EQ(regex.SubMatchText(1, 1), Gbk("李女士"));
  EXPECT_EQ(regex.SubMatchText(1, 2), "139 0000 1111");
}

TEST(RegexObjectReplace, UsesTheLastSearchedTextAndTheEnginesReferences) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create(Gbk("(\\d+)号"), Gbk("3号和12号")));
  EXPECT_EQ(regex.Replace(Gbk("[$1]$&$$$9")), Gbk("[3]3号$$9和[12]12号$$9"));
  // An anchor at the very end stands after the terminator, so what it inserts is cut off.
  ASSERT_TRUE(regex.Create("$", "ab", false, false));
  EXPECT_EQ(regex.Replace("x"), "ab");
}

struct PositionCase {
  const char* name;
  Text text;
  Text pattern;
  bool group;  // position of submatch 1 rather than of the match
  int matchIndex;
  Text expectedText;
  int expectedPosition;
};

void PrintTo(const PositionCase& c, std::ostream* out) { *out << c.name; }

class RegexObjectPosition : public ::testing::TestWithParam<PositionCase> {};

TEST_P(RegexObjectPosition, IsSearchedFromTheUtf16StartAsAByteOffset) {
  const PositionCase& c = GetParam();
  RegexObject regex;
  ASSERT_TRUE(regex.Create(c.pattern, c.text));
  int position = 12345;
  const Text found = c.group ? regex.SubMatchText(c.matchIndex, 1, &position)
                             : regex.MatchText(c.matchIndex, &position);
  EXPECT_EQ(found, c.expectedText);
  EXPECT_EQ(position, c.expectedPosition);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegexObjectPosition,
    ::testing::Values(PositionCase{"AfterOneChineseCharacter",
                                   "a\xD6\xD0"
                                   "a",
                                   "a", false, 2, "a", 3},
                      PositionCase{"MeetsAnEarlierMatchFirst",
                                   "\xD6\xD0"
                                   "a\xD6\xD0"
                                   "a",
                                   "a", false, 2, "a", 2},
                      PositionCase{"WalkOutOfStepFindsNothing",
                                   "\xD6\xD0\xD6\xD0"
                                   "a",
                                   "a", false, 1, "a", -2},
                      PositionCase{"AsciiIsExact", "abc", "b", false, 1, "b", 1},
                      PositionCase{"GroupIsSearchedFromItsMatch", "abc", "a(b)", true, 1, "b", 1},
                      PositionCase{"GroupFoundAtAnEarlierCopy", "aaa", "a(a)", true, 1, "a", 0},
                      PositionCase{"EmptyMatchInsideTheText", "ab", "x*", false, 3, "", 0},
                      PositionCase{"EmptyMatchAtTheTerminator", "ab", "x*", false, 4, "", -2},
                      PositionCase{"MatchIndexBeyondCount", "ab", "b", false, 2, "", 0},
                      PositionCase{"NothingSearched", "", "b", false, 1, "", -2}),
    [](const auto& tested) { return std::string(tested.param.name); });

class RegexObjectIndex : public ::testing::TestWithParam<int> {};

TEST_P(RegexObjectIndex, OutsideTheCollectionsGivesEmptyText) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("(a)(b)", "ab ab"));
  ASSERT_EQ(regex.MatchCount(), 2);
  const int index = GetParam();
  EXPECT_EQ(regex.MatchText(index), "");
  EXPECT_EQ(regex.SubMatchText(index, 1), "");
  EXPECT_EQ(regex.SubMatchText(1, index == 3 ? 3 : index), "");
  int position = 12345;
  EXPECT_EQ(regex.SubMatchText(1, index, &position), "");
  EXPECT_EQ(position, 0);
}

// 3 is count + 1 for matches and one past the groups.
INSTANTIATE_TEST_SUITE_P(Indexes, RegexObjectIndex, ::testing::Values(0, -1, 3, INT_MAX, INT_MIN));

TEST(RegexObjectEmpty, EveryReadingBeforeAnyCreateIsEmpty) {
  const RegexObject regex;
  EXPECT_EQ(regex.GetPattern(), "");
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.SubMatchCount(), 0);
  EXPECT_EQ(regex.MatchText(1), "");
  EXPECT_EQ(regex.Replace("x"), "");
  int position = 12345;
  EXPECT_EQ(regex.SubMatchText(1, 1, &position), "");
  EXPECT_EQ(position, -2);
}

TEST(RegexObjectLifecycle, CopiesKeepTheResultsTheyWereMadeWith) {
  RegexObject original;
  ASSERT_TRUE(original.Create("(b)", "abc"));
  RegexObject copy(original);
  RegexObject assigned;
  assigned = original;
  ASSERT_TRUE(original.Create("z", "xyz", true));
  EXPECT_EQ(original.GetPattern(), "z");
  for (const RegexObject* held : {&copy, &assigned}) {
    ASSERT_EQ(held->MatchCount(), 1);
    EXPECT_EQ(held->SubMatchText(1, 1), "b");
    EXPECT_EQ(held->GetPattern(), "(b)");
    EXPECT_EQ(held->Replace("[$1]"), "a[b]c");
    int position = -1;
    EXPECT_EQ(held->MatchText(1, &position), "b");
    EXPECT_EQ(position, 1);
  }
}

// Nested repetition runs in linear time: the search completes and finds nothing.
TEST(RegexObjectBadInput, RunawayBacktrackingPatternCompletesWithoutAMatch) {
  RegexObject regex;
  EXPECT_TRUE(regex.Create("(a+)+$", Text(40, 'a') + "b", false, false));
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.MatchText(1), "");
  EXPECT_EQ(regex.Replace("x"), Text(40, 'a') + "b");
}

struct HostileObjectCase {
  const char* name;
  Text pattern;
  Text text;
  bool created;
  int matchCount;
};

void PrintTo(const HostileObjectCase& c, std::ostream* out) { *out << c.name; }

class RegexObjectHostile : public ::testing::TestWithParam<HostileObjectCase> {};

TEST_P(RegexObjectHostile, EveryOperationStaysWithinBounds) {
  const HostileObjectCase& c = GetParam();
  RegexObject regex;
  EXPECT_EQ(regex.Create(c.pattern, c.text), c.created);
  ASSERT_EQ(regex.MatchCount(), c.matchCount);
  for (int i = 0; i <= regex.MatchCount() + 1; ++i) {
    int position = 0;
    regex.MatchText(i, &position);
    EXPECT_GE(position, -2);
    for (int j = 0; j <= regex.SubMatchCount() + 1; ++j) regex.SubMatchText(i, j, &position);
  }
  regex.Replace("$1$'$`$&$99$");
  regex.GetPattern();
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, RegexObjectHostile,
    ::testing::Values(HostileObjectCase{"TruncatedLeadByteAtEnd", "(.)", "ab\x81", true, 4},
                      HostileObjectCase{"LoneHighBytes", "[\\s\\S]", "\x80\xFF\x80", true, 4},
                      HostileObjectCase{"InvalidGbkPairs", "\\?", "\xFF\xFF\x81\x20", true, 1},
                      HostileObjectCase{"EmbeddedZeroEndsTheText", "b", Text("a\0b", 3), true, 0},
                      HostileObjectCase{"TruncatedLeadByteInPattern", "\x81", "abc", false, 0},
                      HostileObjectCase{"TrailingBackslash", "\\", "abc", false, 0},
                      HostileObjectCase{"EmptyPatternAndText", "", "", true, 2},
                      HostileObjectCase{"ManyGroups", Text(100, '(') + Text(100, ')'), "x", true,
                                        3}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(RegexObjectBadInput, OneMebibyteListingPage) {
  Text page;
  int links = 0;
  while (page.size() < (1u << 20)) {
    page +=
        Gbk("<li><a href=\"/bj/") + std::to_string(links) + Gbk(".html?type=d&pos\">车</a></li>\n");
    ++links;
  }
  RegexObject regex;
  ASSERT_TRUE(regex.Create(Gbk("<a href=#引号(.*?)?type=d&pos"), page, false, false, true, true));
  ASSERT_EQ(regex.MatchCount(), links);
  EXPECT_EQ(regex.SubMatchText(links, 1), "/bj/" + std::to_string(links - 1) + ".html?");
  int position = 0;
  EXPECT_EQ(regex.MatchText(1, &position), "<a href=\"/bj/0.html?type=d&pos");
  EXPECT_EQ(position, 4);
  EXPECT_EQ(regex.SubMatchText(links + 1, 1), "");
}

// A page given up by the caller is searched as the same page lent would be, though its engine form
// is made piece by piece as the page gives its bytes back; the page is left empty. Both shapes are
// over the size from which pages are cut: one spread over lines, and one minified line of links.
TEST(RegexObjectCreate, GivenUpPageOfMegabytesFindsWhatALentOneFinds) {
  const struct {
    const char* name;
    std::size_t size;
    Text filler;  // between two links
  } pages[] = {
      {"spread over lines", 9u << 20,
       [] {
         Text lines;
         for (int line = 0; line < 1500; ++line) {
           lines += Gbk("<p>车况良好，无事故 one owner, serviced</p>\n");
         }
         return lines;  // about 64 KiB
       }()},
      {"one minified line", 5u << 20, Gbk("<span>车况良好，无事故，定期保养</span><i>一手车</i>")},
  };
  const Text pattern = Gbk("<a href=#引号(.*?)?type=d&pos");
  // What is compared here is the text searched, not the budget: its clock stands still, since the
  // searches of tens of thousands of links can take longer than the budget under the sanitizers.
  const TestSearchClock stopped;
  SearchLimits limits = DefaultSearchLimits();
  limits.clock = &stopped;
  const ScopedDefaultSearchLimits stoppedClock(limits);
  for (const auto& shape : pages) {
    SCOPED_TRACE(shape.name);
    Text page;
    int links = 0;
    while (page.size() < shape.size) {
      page += Gbk("<a href=\"/bj/") + std::to_string(links++) + Gbk(".html?type=d&pos\">车</a>");
      page += shape.filler;
    }
    RegexObject lent;
    ASSERT_TRUE(lent.Create(pattern, page, false, false, true, true));
    RegexObject givenUp;
    Text given = page;
    ASSERT_TRUE(givenUp.Create(pattern, std::move(given), false, false, true, true));
    EXPECT_TRUE(given.empty());
    ASSERT_EQ(lent.MatchCount(), links);
    ASSERT_EQ(givenUp.MatchCount(), links);
    for (int match = 1; match <= links; ++match) {
      ASSERT_EQ(givenUp.SubMatchText(match, 1), lent.SubMatchText(match, 1)) << match;
    }
    int lentPosition = 0;
    int givenUpPosition = 0;
    EXPECT_EQ(givenUp.MatchText(links, &givenUpPosition), lent.MatchText(links, &lentPosition));
    EXPECT_EQ(givenUpPosition, lentPosition);
  }
}

}  // namespace
}  // namespace vorlane
