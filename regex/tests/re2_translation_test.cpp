// SPDX-License-Identifier: MIT
// Which patterns go to RE2 and how they read there. The matches themselves are held together by
// the engine tests, which run under both engines, and by the differential fuzz target.
#include "regex/internal/re2_translation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "regex/internal/regex_engine.h"

namespace vorlane {
namespace {

// One row of the translation table: the pattern and settings given to TranslateForRe2, and the RE2
// text it must produce, or nullopt where it must decline and leave the pattern to PCRE2. The name
// becomes the test's name through the generator lambda of each instantiation.
struct TranslationCase {
  const char* name;
  std::u16string pattern;
  bool ignoreCase;
  bool multiline;
  std::optional<std::string> expected;  // nullopt: left to PCRE2
};

// Lets gtest print a failing row by its name instead of dumping its UTF-16 fields.
void PrintTo(const TranslationCase& c, std::ostream* out) { *out << c.name; }

// Fed by two instantiations: Taken, whose rows must translate, and Left, whose rows must not.
class Re2Translation : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(Re2Translation, WritesWhatItIsSureOfAndLeavesTheRest) {
  const TranslationCase& c = GetParam();
  // Qualified because inside the test body the bare name Re2Translation names this fixture class,
  // not the translation result type.
  const std::optional<vorlane::Re2Translation> translated =
      TranslateForRe2(c.pattern, c.ignoreCase, c.multiline);
  // Asserted first so that a wrong decision (declined versus translated) stops the row before
  // *c.expected could be read while empty.
  ASSERT_EQ(translated.has_value(), c.expected.has_value());
  if (translated) {
    EXPECT_EQ(translated->pattern, *c.expected);
  }
}

// The space class as RE2 ranges: tab through carriage return, which takes in the vertical tab,
// plus the space. kNotSpaces is its complement up to 0x10FFFF, so together they cover every code
// point, as [\s\S] must.
const std::string kSpaces = "\\x{9}-\\x{D}\\x{20}";
const std::string kNotSpaces = "\\x{0}-\\x{8}\\x{E}-\\x{1F}\\x{21}-\\x{10FFFF}";

// Literals come out as \x{...} escapes. The lazy dot becomes [^\x{A}] because the dot stops only
// at line feed. \w keeps its ASCII meaning inside (?-i:) under ignore case. Without multiline, ^
// becomes \A and $ becomes \z. With multiline, both are wrapped in (?m:).
INSTANTIATE_TEST_SUITE_P(
    Taken, Re2Translation,
    ::testing::Values(
        TranslationCase{"LinkPattern", u"<a href=\"(.*?)?type=d&pos", true, false,
                        "\\x{3C}a\\x{20}href\\x{3D}\\x{22}([^\\x{A}]*?)?type\\x{3D}d\\x{26}pos"},
        TranslationCase{"ContactPatternClassOfAll", u"\u8054(.*?)<span>[\\s\\S]*?", true, false,
                        "\\x{8054}([^\\x{A}]*?)\\x{3C}span\\x{3E}[" + kSpaces + kNotSpaces + "]*?"},
        TranslationCase{"SpaceClassHasVerticalTab", u"\\s\\S", false, false,
                        "[" + kSpaces + "][^" + kSpaces + "]"},
        TranslationCase{"WordClassKeepsItsCaseUnderIgnoreCase", u"\\w\\W", true, false,
                        "(?-i:[0-9A-Z\\x{5F}a-z])(?-i:[^0-9A-Z\\x{5F}a-z])"},
        TranslationCase{"DollarWithoutMultilineOnlyAtTheEnd", u"^a$", false, false, "\\Aa\\z"},
        TranslationCase{"MultilineAnchors", u"^a$", false, true, "(?m:^)a(?m:$)"},
        TranslationCase{"Escapes", u"\\u4E2D\\x41\\.\\n", false, false, "\\x{4E2D}A\\x{2E}\\x{A}"},
        TranslationCase{"ClassWithRangeAndLiteralBracket", u"[]a-c^-]", false, false,
                        "[\\x{5D}a-c\\x{5E}\\x{2D}]"},
        TranslationCase{"CountedAndLazy", u"(?:ab){2,3}?c{2,}", false, false, "(?:ab){2,3}?c{2,}"},
        TranslationCase{"OptionalGroupThatCanBeEmpty", u"(a*)?", false, false, "(a*)?"},
        TranslationCase{"SurrogatePair", u"\U0001F600", false, false, "\\x{1F600}"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Each row here must yield nullopt: back references, look-around, inline settings, possessive and
// empty-matching repeats, counts RE2 can't take, escapes the dialect reads otherwise, non-ASCII
// letters or ranges under ignore case, and surrogates.
INSTANTIATE_TEST_SUITE_P(
    Left, Re2Translation,
    ::testing::Values(
        TranslationCase{"BackReference", u"(a)\\1", false, false, std::nullopt},
        TranslationCase{"NonWordBoundary", u"a\\B", false, false, std::nullopt},
        TranslationCase{"LookAhead", u"a(?=b)", false, false, std::nullopt},
        TranslationCase{"InlineSetting", u"(?i)a", false, false, std::nullopt},
        TranslationCase{"Possessive", u"a*+", false, false, std::nullopt},
        TranslationCase{"VerticalWhitespaceEscape", u"\\v", false, false, std::nullopt},
        TranslationCase{"BackspaceInClass", u"[\\b]", false, false, std::nullopt},
        TranslationCase{"PosixClass", u"[[:alpha:]]", false, false, std::nullopt},
        TranslationCase{"ShortHexEscape", u"\\x4", false, false, std::nullopt},
        TranslationCase{"SurrogateEscape", u"\\uD800", false, false, std::nullopt},
        TranslationCase{"BraceThatIsNoQuantifier", u"a{,2}", false, false, std::nullopt},
        TranslationCase{"CountBeyondRe2", u"a{1001}", false, false, std::nullopt},
        TranslationCase{"RepeatedGroupThatCanBeEmpty", u"(a?)*", false, false, std::nullopt},
        TranslationCase{"RepeatedAlternativeThatCanBeEmpty", u"(?:a|)+", false, false,
                        std::nullopt},
        TranslationCase{"QuantifiedAnchor", u"\\b*", false, false, std::nullopt},
        TranslationCase{"NonAsciiLetterUnderIgnoreCase", u"\u00e9", true, false, std::nullopt},
        TranslationCase{"WordClassInBracketsUnderIgnoreCase", u"[\\w]", true, false, std::nullopt},
        TranslationCase{"RangeIntoLettersUnderIgnoreCase", u"[a-\u4e00]", true, false,
                        std::nullopt},
        TranslationCase{"LoneSurrogate", std::u16string(1, u'\xd800'), false, false, std::nullopt}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Runs one search only for its report; the matches are discarded and only the path taken is
// returned.
SearchPath PathOf(RegexEngine& engine, const std::u16string& subject) {
  engine.Execute(subject);
  return engine.LastSearch().path;
}

// The program's own patterns, with its own settings, run in RE2 on its pages; multiline anchors
// do on text without carriage returns only, and nothing does on text with a lone surrogate.
TEST(Re2TranslationInTheEngine, ProgramPatternsRunInLinearTime) {
  RegexEngine engine;
  engine.SetIgnoreCase(true);
  engine.SetGlobal(true);
  for (const std::u16string& pattern :
       {std::u16string(u"<a href=\"(.*?)?type=d&pos"),
        std::u16string(u"<p><span>\u8054\u7cfb\u4eba\uff1a</span>(.*?)<span>[\\s\\S]*?<p><span>"
                       u"\u7535\u8bdd\uff1a</span><span>(.*?)</span></p>")}) {
    engine.SetPattern(pattern);
    // A carriage return in the subject doesn't matter without multiline, so RE2 still takes part.
    EXPECT_EQ(PathOf(engine, u"<a href=\"x\">\r\n"), SearchPath::kPcre2ThenRe2);
    // A lone surrogate keeps the search on PCRE2 for any pattern, and the report gives that as the
    // reason.
    EXPECT_EQ(PathOf(engine, u"a\xd800"), SearchPath::kPcre2Only);
    EXPECT_EQ(engine.LastSearch().reason, PathReason::kLoneSurrogates);
  }
  engine.SetMultiline(true);
  engine.SetPattern(u"^a$");
  EXPECT_EQ(PathOf(engine, u"a\na"), SearchPath::kPcre2ThenRe2);
  // With multiline, a carriage return sends the search to PCRE2 alone, because the anchors must
  // also stop at it.
  EXPECT_EQ(PathOf(engine, u"a\r\na"), SearchPath::kPcre2Only);
  EXPECT_EQ(engine.LastSearch().reason, PathReason::kAnchorsMeetCr);
  // The setting overrides a subject that RE2 could otherwise take.
  engine.SetEngineSetting(EngineSetting::kPcre2Only);
  EXPECT_EQ(PathOf(engine, u"a\na"), SearchPath::kPcre2Only);
  EXPECT_EQ(engine.LastSearch().reason, PathReason::kSetting);
}

}  // namespace
}  // namespace vorlane
