// SPDX-License-Identifier: MIT
#include "web/internal/cookies.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlane {
namespace {

// Each row feeds one raw header block to CookiesFromHeaders and compares the result. Pieces are
// joined with "; ", and a block with no header lines gives an empty string.
TEST(CookiesFromHeaders, ReducesSetCookieLinesToPairs) {
  const struct {
    Text block;
    Text expected;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n\r\n", "a=1; b=2"},
      {"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n", ""},
      {"", ""},
      // Another header that merely mentions the name still yields a piece.
      {"Set-Cookie: a=1\r\nX-Note: see Set-Cookie; later\r\n", "a=1; "},
      {"Set-Cookie: a=1\r\nX-Note: see Set-Cookie\r\n", "a=1; X-Note: see Set-Cookie"},
      {"Set-Cookie:   \r\nSet-Cookie: b=2\r\n", "; b=2"},  // an empty piece is kept
      {"Set-Cookie: s=\xD6\xD0\xA1\xA1; path=/\r\n", "s=\xD6\xD0"},
      {"Set-Cookie: a=1; b=2; path=/\r\n", "a=1"},             // only the text before the first ";"
      {"Set-Cookie: a=1\r\nSet-Cookie: a=1\r\n", "a=1; a=1"},  // no merging here
      {"Set-Cookie: a=1", "a=1"},                              // no final line break
  };
  // The pieces keep the order of their lines, as the first row shows: "a=1" comes before "b=2".
  for (const auto& c : cases) {
    // The block is printed when a row fails, so the failing one of the ten rows can be identified.
    SCOPED_TRACE(c.block);
    EXPECT_EQ(CookiesFromHeaders(c.block), c.expected);
  }
}

// MergeCookies writes back into both of its arguments, so each case holds the inputs before the
// call and the expected contents of both after it.
struct MergeCase {
  Text cookiesBefore;
  Text newBefore;
  Text cookiesAfter;
  Text newAfter;
};

TEST(MergeCookies, NewValuesWinDeletedDropRepeatsGoAndBothArgumentsAreWritten) {
  // In the first row, the new pairs "b=3; c=4" come first and replace "b=2". The old "a=1"
  // follows. The new string itself is rewritten with ";" and no space.
  const MergeCase cases[] = {
      {"a=1; b=2", "b=3; c=4", "b=3; c=4; a=1", "b=3;c=4"},
      {"a=1; b=2", "b=deleted", "a=1", "b=deleted"},
      {"a = 1", "", "a=1", ""},
      {"a=1; a=9", "", "a=1", ""},
      {"", "a=1; a=1", "a=1", "a=1;a=1"},
      {"", "a=1; a=2", "a=1; a=2", "a=1;a=2"},
      {"", "", "", ""},
      {"a=1;;b=2", "", "a=1; ; b=2", ""},
      // Beyond the basic table: a deleted cookie that replaced nothing, spaces of both kinds,
      // a pair without "=", and names that differ only in case.
      {"a=1", "z=deleted; b=2", "b=2; a=1", "z=deleted;b=2"},
      {"a=\xA1\xA1\x31", " b = 2 ", "b=2; a=1", "b=2"},
      {"flag; a=1", "flag=on", "flag=on; a=1", "flag=on"},
      {"A=1", "a=2", "a=2; A=1", "a=2"},
      {"a=deleted", "", "", ""},
      {"a=1", "a=DELETED", "a=DELETED", "a=DELETED"},  // the marker is case-sensitive
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.cookiesBefore + " <- " + c.newBefore);
    // These are copies, because both arguments are rewritten in place. The returned text must
    // equal what was written into cookies.
    Text cookies = c.cookiesBefore;
    Text newCookies = c.newBefore;
    const Text returned = MergeCookies(cookies, newCookies);
    EXPECT_EQ(cookies, c.cookiesAfter);
    EXPECT_EQ(newCookies, c.newAfter);
    EXPECT_EQ(returned, c.cookiesAfter);
  }
}

// Both references name one string here. The expected value depends only on the merged result being
// written after the rewritten new string.
TEST(MergeCookies, SameVariableForBothArgumentsStaysDefined) {
  Text both = "a=1; b=2";
  MergeCookies(both, both);
  EXPECT_EQ(both, "a=1; b=2");  // the merged string is written last
}

TEST(CookieHelpers, NamesListsAndDistinctJoins) {
  // CookieName takes the text before the first "=" and trims the spaces around it. "=v" and ""
  // both give an empty name.
  EXPECT_EQ(CookieName(" sid = x=y"), "sid");
  EXPECT_EQ(CookieName(" flag "), "flag");
  EXPECT_EQ(CookieName("=v"), "");
  EXPECT_EQ(CookieName(""), "");

  // HasCookieName compares names case-sensitively, and the value "1" is never taken for a name.
  const TextList pairs = {"a=1", " b =2", "c"};
  EXPECT_TRUE(HasCookieName(pairs, "b"));
  EXPECT_TRUE(HasCookieName(pairs, "c"));
  EXPECT_FALSE(HasCookieName(pairs, "B"));
  EXPECT_FALSE(HasCookieName(pairs, "1"));
  EXPECT_FALSE(HasCookieName({}, ""));

  // IndexInList counts from 1 and returns the first hit, so "x" gives 1 and not 4. It returns -1
  // when there is no hit, and an empty entry can still be found.
  const TextList list = {"x", "", "y", "x"};
  EXPECT_EQ(IndexInList(list, "x"), 1);
  EXPECT_EQ(IndexInList(list, ""), 2);
  EXPECT_EQ(IndexInList(list, "y"), 3);
  EXPECT_EQ(IndexInList(list, "X"), -1);
  EXPECT_EQ(IndexInList({}, ""), -1);

  // JoinDistinct keeps the first occurrence of each whole piece, in order. "a=1" and "a=2" differ,
  // so both stay. With an empty separator, "a,a" comes back unchanged.
  EXPECT_EQ(JoinDistinct("a; b; a; c; b", "; "), "a; b; c");
  EXPECT_EQ(JoinDistinct("a=1; a=2", "; "), "a=1; a=2");
  EXPECT_EQ(JoinDistinct("; a; ; a", "; "), "; a");  // the empty piece counts once
  EXPECT_EQ(JoinDistinct("a,a", ""), "a,a");
  EXPECT_EQ(JoinDistinct("", "; "), "");
}

// 50000 cookies are built, and every even one is renewed. The expected merge is all new pairs in
// input order, then the untouched old ones, for example "k0=new; k2=new; …; k1=old; k3=old".
TEST(MergeCookies, ManyCookiesMergeInOnePass) {
  Text cookies;
  Text newCookies;
  TextList expectedNew;
  TextList expectedOld;
  for (int i = 0; i < 50000; ++i) {
    const Text name = 'k' + std::to_string(i);
    // Every pair, including the last, is followed by "; ". The expected result has no empty pair,
    // so the trailing separator must not create one.
    cookies += name + "=old; ";
    if (i % 2 == 0) {
      newCookies += name + "=new; ";
      expectedNew.push_back(name + "=new");
    } else {
      expectedOld.push_back(name + "=old");
    }
  }
  Text expected;
  for (const TextList* pairs : {&expectedNew, &expectedOld}) {
    for (const Text& pair : *pairs) expected += (expected.empty() ? "" : "; ") + pair;
  }
  MergeCookies(cookies, newCookies);
  // The sizes are checked first, so a mismatch stops before two very long strings are compared and
  // printed.
  ASSERT_EQ(cookies.size(), expected.size());
  EXPECT_EQ(cookies, expected);
}

}  // namespace
}  // namespace vorlane
