// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "encoding/code_page.h"
#include "regex/regex_object.h"
#include "regex/tests/failing_allocations.h"

namespace vorlane {
namespace {

struct Readings {
  bool created = false;
  int matchCount = 0;
  int subMatchCount = 0;
  Text match;
  int position = 0;
  Text group;
  Text replaced;
  Text pattern;
};

// Every operation of the object, as the harvest and the other callers use them.
Readings CreateAndReadAll(RegexObject& regex, const Text& pattern, const Text& page) {
  Readings r;
  r.created = regex.Create(pattern, page, false, false, true, true);
  r.matchCount = regex.MatchCount();
  r.subMatchCount = regex.SubMatchCount();
  r.match = regex.MatchText(2, &r.position);
  r.group = regex.SubMatchText(2, 1);
  r.replaced = regex.Replace("[$1]");
  r.pattern = regex.GetPattern();
  return r;
}

// Memory running out at every allocation of a search in turn, from its first to its last: each
// operation gives either its full result or its failed value, never ends the program, and the
// object searches again once there is memory.
TEST(RegexObjectOutOfMemory, EachOperationGivesItsResultOrItsFailedValue) {
  const Text page = Utf8ToAnsi(
      "<li><a href=\"/bj/1.html?type=d&pos=1\">一</a></li>\n"
      "<li><a href=\"/bj/2.html?type=d&pos=2\">二</a></li>\n");
  int refusals = 0;
  for (int after = 0; after < 10'000; ++after) {
    // A pattern the thread has not compiled yet, so that compiling runs out of memory too: a
    // look-ahead that always holds tells them apart.
    const Text pattern =
        Utf8ToAnsi("<a href=#引号(.*?)?type=d&pos(?!~" + std::to_string(after) + ")");
    Readings full;
    {
      RegexObject regex;
      full = CreateAndReadAll(regex, pattern + "(?!~full)", page);
    }
    ASSERT_TRUE(full.created);
    ASSERT_EQ(full.matchCount, 2);
    ASSERT_EQ(full.group, "/bj/2.html?");

    RegexObject regex;
    Readings got;
    bool refused = false;
    {
      const FailingAllocations failing(after);
      got = CreateAndReadAll(regex, pattern, page);
      refused = failing.Refused();
    }
    if (!refused) {
      EXPECT_GT(refusals, 10);  // the search allocates; every one of those failed in turn
      EXPECT_TRUE(got.created);
      EXPECT_EQ(got.match, full.match);
      EXPECT_EQ(got.replaced, full.replaced);
      return;
    }
    ++refusals;
    SCOPED_TRACE("allocation " + std::to_string(after) + " refused");
    if (got.created) {
      EXPECT_EQ(got.matchCount, full.matchCount);
      EXPECT_EQ(got.subMatchCount, full.subMatchCount);
    } else {
      EXPECT_EQ(got.matchCount, 0);
      EXPECT_EQ(got.subMatchCount, 0);
    }
    EXPECT_TRUE(got.match == full.match || got.match.empty());
    EXPECT_TRUE(got.position == full.position || got.position == 0 || got.position == -2);
    EXPECT_TRUE(got.group == full.group || got.group.empty());
    EXPECT_TRUE(got.replaced == full.replaced || got.replaced.empty());
    EXPECT_TRUE(got.pattern.empty() || got.pattern.starts_with("<a href=\""));

    ASSERT_TRUE(regex.Create(pattern, page, false, false, true, true));
    EXPECT_EQ(regex.SubMatchText(2, 1), "/bj/2.html?");
  }
  FAIL() << "the search never ran without running out of memory";
}

}  // namespace
}  // namespace vorlane
