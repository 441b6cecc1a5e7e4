// SPDX-License-Identifier: MIT
// Compiled code is kept per thread and shared by engines: it must never be handed to an engine
// whose settings or subject need other code, it must stay bounded, and engines and their copies
// must search safely on several threads at once.
#include "regex/internal/pcre2_pattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "regex/internal/regex_engine.h"
#include "regex/regex_object.h"

namespace vorlane {
namespace {

int CountMatches(std::u16string_view pattern, bool ignoreCase, bool multiline,
                 const std::u16string& subject) {
  RegexEngine engine;
  engine.SetIgnoreCase(ignoreCase);
  engine.SetMultiline(multiline);
  engine.SetGlobal(true);
  engine.SetPattern(pattern);
  const auto matches = engine.Execute(subject);
  return matches ? matches->Count() : -1;
}

// One pattern, every variant of its code: case, multiline (which rewrites the anchors) and
// subjects with a lone surrogate (compiled to tolerate it). The counts are those of engines that
// compile for themselves.
struct VariantCase {
  bool ignoreCase;
  bool multiline;
  std::u16string subject;
  int expected;
};

TEST(Pcre2PatternSharing, EnginesWithOtherSettingsOnOneThreadGetTheirOwnCode) {
  const std::u16string pattern = u"^a$";
  const std::u16string lone = std::u16string(u"A\r") + u'\xd800' + u"\na";
  const std::vector<VariantCase> cases = {
      {false, false, u"A\r\na", 0}, {true, false, u"A\r\na", 0}, {false, true, u"A\r\na", 1},
      {true, true, u"A\r\na", 2},   {false, true, lone, 1},      {true, true, lone, 2},
      {true, false, u"A", 1},       {false, false, u"a", 1},
  };
  // Twice over and in both orders: the second time every engine finds its code already kept.
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const VariantCase& c = round == 0 ? cases[i] : cases[cases.size() - 1 - i];
      EXPECT_EQ(CountMatches(pattern, c.ignoreCase, c.multiline, c.subject), c.expected)
          << "round " << round << ", ignoreCase " << c.ignoreCase << ", multiline " << c.multiline;
    }
  }
}

TEST(Pcre2PatternSharing, OneEngineSwitchingSettingsBackAndForth) {
  RegexEngine engine;
  engine.SetGlobal(true);
  engine.SetPattern(u"B$");
  const std::u16string subject = u"b\r\nb";
  for (int round = 0; round < 3; ++round) {
    engine.SetIgnoreCase(false);
    engine.SetMultiline(false);
    EXPECT_EQ(engine.Execute(subject)->Count(), 0);
    engine.SetIgnoreCase(true);
    EXPECT_EQ(engine.Execute(subject)->Count(), 1);
    engine.SetMultiline(true);
    EXPECT_EQ(engine.Execute(subject)->Count(), 2);
  }
}

TEST(Pcre2PatternCacheTest, KeepsTheMostRecentlyUsedUpToItsCapacity) {
  Pcre2PatternCache cache(4);
  const auto get = [&](int i) {
    return cache.Get(std::u16string{u'p', char16_t(u'0' + i)}, PCRE2_UTF);
  };
  std::vector<std::shared_ptr<const Pcre2Pattern>> first;
  for (int i = 0; i < 4; ++i) first.push_back(get(i));
  ASSERT_EQ(cache.Size(), 4u);
  for (const auto& compiled : first) ASSERT_NE(compiled, nullptr);

  EXPECT_EQ(get(0), first[0]);  // kept, and now the most recently used
  const auto fifth = get(4);    // p1 goes
  ASSERT_NE(fifth, nullptr);
  EXPECT_EQ(cache.Size(), 4u);
  const auto again = get(1);  // compiled anew (p2 goes)
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, first[1]);
  EXPECT_EQ(get(0), first[0]);
  EXPECT_EQ(get(3), first[3]);
  EXPECT_EQ(get(4), fifth);
  EXPECT_EQ(cache.Size(), 4u);
}

TEST(Pcre2PatternCacheTest, OptionsArePartOfTheKeyAndRejectedPatternsAreNotKept) {
  Pcre2PatternCache cache(4);
  const auto plain = cache.Get(u"a", PCRE2_UTF);
  const auto caseless = cache.Get(u"a", PCRE2_UTF | PCRE2_CASELESS);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(caseless, nullptr);
  EXPECT_NE(plain, caseless);
  EXPECT_EQ(cache.Get(u"a", PCRE2_UTF), plain);
  EXPECT_EQ(cache.Get(u"(a", PCRE2_UTF), nullptr);
  EXPECT_EQ(cache.Size(), 2u);
}

// Many more distinct patterns than the thread keeps: each search still gets its own pattern's
// code, the thread keeps no more than its capacity, and an engine whose code has been dropped
// from the cache still holds and uses it.
TEST(Pcre2PatternCacheTest, ManyDistinctPatternsStayCorrectAndBounded) {
  std::u16string subject;
  for (int i = 0; i < 4 * 26; ++i) subject.append({u'k', char16_t(u'a' + i % 26), u'=', u' '});
  RegexEngine early;
  early.SetGlobal(true);
  early.SetPattern(u"k(a)=");
  ASSERT_EQ(early.Execute(subject)->Count(), 4);

  const std::size_t capacity = Pcre2PatternCache::ForThisThread().Capacity();
  for (int round = 0; round < 2; ++round) {
    for (std::size_t n = 1; n <= 3 * capacity; ++n) {
      // k(a|b|...) with n letters, each of which stands in 4 of the keys.
      std::u16string pattern = u"k(";
      for (std::size_t letter = 0; letter < n; ++letter) {
        if (letter > 0) pattern += u'|';
        pattern += static_cast<char16_t>(u'a' + letter % 26);
      }
      pattern += u")=";
      const int expected = 4 * static_cast<int>(std::min<std::size_t>(n, 26));
      ASSERT_EQ(CountMatches(pattern, false, false, subject), expected) << n;
      ASSERT_LE(Pcre2PatternCache::ForThisThread().Size(), capacity);
    }
  }
  EXPECT_EQ(early.Execute(subject)->Count(), 4);
}

// Each thread keeps its own JIT stack and compiled code. Copies of one object made on this
// thread search on others at once, deep enough to need more than the machine-stack default.
TEST(Pcre2PatternThreads, CopiesSearchOnOtherThreadsWithThoseThreadsStacks) {
  const Text deep = Text(20'000, 'a') + "c";
  RegexObject original;
  ASSERT_TRUE(original.Create("(?:a|b)*(c)", deep, false, false, true));
  ASSERT_EQ(original.MatchCount(), 1);

  constexpr int kThreads = 3;
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t, copy = original] {
      for (int round = 0; round < 5; ++round) {
        failures[t] += copy.Replace("[$1]") != "[c]";
        RegexObject own;
        failures[t] += !own.Create("k(\\d+)=", "k1= k22= k333=", false, false, true);
        failures[t] += own.MatchCount() != 3 || own.SubMatchText(3, 1) != "333";
        failures[t] += !own.Create("(?:a|b)*(c)", deep, false, false, true);
        failures[t] += own.SubMatchText(1, 1) != "c";
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
  EXPECT_EQ(original.Replace("[$1]"), "[c]");
}

}  // namespace
}  // namespace vorlane
