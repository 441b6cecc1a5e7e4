// SPDX-License-Identifier: MIT
#include "web/internal/url_parts.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace vorlane {
namespace {

struct HostCase {
  Text url;
  bool rootDomain;
  bool keepPort;
  std::optional<int> levels;
  Text expected;
};

TEST(UrlHost, SplitsTheHostAsTheCallerAsks) {
  const std::nullopt_t none = std::nullopt;
  const HostCase cases[] = {
      {"https://A.B.C:81/p?q=1", false, false, none, "a.b.c"},
      {"https://A.B.C:81/p?q=1", false, true, none, "a.b.c:81"},
      {"https://A.B.C:81/p?q=1", true, false, none, "b.c"},
      {"https://A.B.C:81/p?q=1", true, true, none, "b.c:81"},  // the port stays on the last label
      {"HTTPS://A.B.C/", false, false, none, "a.b.c"},
      {"A.B.C/p", false, false, none, "a.b.c"},
      {"http://a.b.c", false, false, none, "a.b.c"},
      {"http://a.b.c?x=1", false, false, none, "a.b.c?x=1"},
      {"http://a.b.c:/x", false, true, none, "a.b.c:"},
      {"http://a/", true, false, none, "a"},
      {"http://a:81/", true, true, none, "a:81"},
      {"http://a.b./", true, false, none, "a.b"},  // no empty last label
      {"a.example/?next=http://b.example/x", false, false, none, "b.example"},  // first "http://"
      {"http://\xB0\x41.cn/", false, false, none, "\xB0\x41.cn"},  // a second byte is no letter

      // Counting levels: the last levels + 1 labels for a root domain, else levels + 2.
      {"http://a.b.c/p", true, false, 0, "c"},
      {"http://a.b.c/p", false, false, 0, "b.c"},
      {"http://a.b.c/p", true, false, 1, "b.c"},
      {"http://a.b.c/p", false, false, 1, "a.b.c"},
      {"https://X.A.B.C:81/p", false, false, 0, "b.c"},
      {"https://x.a.b.c:81/p", false, true, 0, "b.c:81"},
      {"a.b.c/x.y.z", false, false, 0, "b.c"},               // the path is cut off first
      {"http://a.b.c.d/", true, false, INT_MAX, "a.b.c.d"},  // too few dots: whole
      {"http://a.b.c.d/", false, false, INT_MAX, "a.b.c.d"},
      {"http://a.b.c/", true, false, -1, "c"},  // no steps at all
      {"http://a.b.c/", false, false, INT_MIN, "b.c"},
      {"http://c/", true, false, 0, "c"},
      {"http://b.c/", false, false, 0, "b.c"},
      {"http://a.b.c./", false, false, 0, "b.c."},  // the first search never sees a final dot
      {"", false, false, 0, ""},

      // Odd addresses give odd but defined hosts.
      {"", false, false, none, ""},
      {"", true, true, none, ""},
      {"https://", false, false, none, ""},
      {"http://", false, false, none, ""},
      {"/", false, false, none, ""},
      {":", false, true, none, ":"},
      {"http://:80/", false, false, none, ""},
      // The "/" added after a truncated character becomes its second byte: no end of host.
      {"\x80", false, false, none, ""},
      {"http://a\xB0", false, true, none, ""},
      {"http://a\xB0/x/", false, true, none, "a\xB0/x"},
  };
  for (const HostCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.url) + (c.rootDomain ? " root" : "") +
                 (c.keepPort ? " port" : "") +
                 (c.levels ? " levels " + std::to_string(*c.levels) : ""));
    EXPECT_EQ(UrlHost(c.url, c.rootDomain, c.keepPort, c.levels), c.expected);
  }
}

TEST(UrlPort, ExplicitPortElseTheSchemeDefault) {
  const struct {
    Text url;
    int expected;
  } cases[] = {
      {"https://A.B.C:81/p?q=1", 81},
      {"HTTPS://A.B.C/", 443},
      {"http://a.b.c/", 80},
      {"A.B.C/p", 80},
      {"http://a.b.c:/x", 0},
      {"http://127.0.0.1:18931/list?page=0", 18931},
      {"http://a:99999999999/", INT_MAX},
      {"http://a:\xA3\xB8\xA3\xB0/", 80},  // full-width digits read as digits
      {"", 80},
      {"https:", 0},  // taken for a host "https" with an empty port
      {":", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlPort(c.url), c.expected);
  }
}

TEST(UrlPath, PathAndQueryAfterTheHostInTheCallersCase) {
  const struct {
    Text url;
    Text expected;
  } cases[] = {
      {"https://A.B.C:81/p?q=1", "/p?q=1"},
      {"A.B.C/p", "/p"},
      {"http://a.b.c", "/"},
      {"http://a.b.c?x=1", "/"},
      {"HTTP://Host.Example/Path/X?Y=Z", "/Path/X?Y=Z"},
      {"http://b.c/a.b.c/x", "/a.b.c/x"},
      {"http://127.0.0.1:18931/bj/ershouche/?domain=bj&page=2", "/bj/ershouche/?domain=bj&page=2"},
      {"", "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlPath(c.url), c.expected);
  }
}

TEST(UrlParts, MebibyteAddressesStayQuick) {
  Text labels;
  while (labels.size() < (1u << 20)) labels += "ab.";
  labels += "cd";
  const Text url = "http://" + labels + ":8080/p";
  EXPECT_EQ(UrlHost(url, true), "ab.cd");
  EXPECT_EQ(UrlHost(url, false, false, INT_MAX), labels);  // a dot per step, then whole
  EXPECT_EQ(UrlHost(url, false, false, 2), "ab.ab.ab.cd");
  EXPECT_EQ(UrlPort(url), 8080);
  EXPECT_EQ(UrlPath(url), "/p");
}

}  // namespace
}  // namespace vorlane
