// SPDX-License-Identifier: MIT
// The harvest workers convert their pages at the same time; each thread must get the results a
// single thread gets.
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "encoding/code_page.h"
#include "testsupport/test_bytes.h"

namespace vorlane {
namespace {

using test::HexBytes;

// Conversions holds each thread's results. The defaulted == compares all four fields, so one
// comparison covers every routine.
struct Conversions {
  Text ansi;
  Bytes wide;
  Text back;
  Text composed;

  bool operator==(const Conversions&) const = default;
};

// ConvertAll runs each conversion routine once on the page, plus one fixed composition, so each
// round exercises both thread-local converters.
Conversions ConvertAll(const std::string& page) {
  Conversions c;
  c.ansi = Utf8ToAnsi(page);
  c.wide = GbkToWide(c.ansi);
  c.back = WideToMultiByte(MultiByteToWide(page), kCodePageGbk);
  c.composed = WideToGbk(HexBytes("65 00 01 03 2D 4E 75 00 08 03 04 03 3D D8"));
  return c;
}

TEST(CodePageThreadsTest, ConcurrentConversionsGiveTheSingleThreadResults) {
  std::vector<std::string> pages;
  for (int k = 0; k < 4; ++k) {
    std::string page;
    for (int i = 0; i < 2000; ++i) {
      // Each item holds characters GBK has and a four-byte character it lacks. It also has a lead
      // pair cut off before `<`, so substitution runs in every round.
      page += "<li>第" + std::to_string(k * 10000 + i) + "页 联系人€ \xF0\x9F\x98\x80\xE4\xB8</li>";
    }
    pages.push_back(page);
  }
  std::vector<Conversions> expected;
  for (const std::string& page : pages) expected.push_back(ConvertAll(page));
  ASSERT_FALSE(expected[0].ansi.empty());
  // The expected value is e + acute composed, then a GBK character, then u with two marks
  // composed, then a lone high surrogate as `?`.
  ASSERT_EQ(expected[0].composed, "\xA8\xA6\xD6\xD0\xA8\xB5?");

  // Each thread counts into its own element, so no element is written by two threads.
  std::vector<int> mismatches(pages.size(), 0);
  std::vector<std::thread> threads;
  // Every thread waits here until all have arrived, so the conversions overlap instead of running
  // one after another.
  std::latch allStarted(static_cast<std::ptrdiff_t>(pages.size()));
  for (std::size_t k = 0; k < pages.size(); ++k) {
    // `k` is captured by value because the loop variable changes before the thread reads it.
    threads.emplace_back([&, k] {
      allStarted.arrive_and_wait();
      for (int round = 0; round < 40; ++round) {
        if (!(ConvertAll(pages[k]) == expected[k])) ++mismatches[k];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t k = 0; k < pages.size(); ++k) EXPECT_EQ(mismatches[k], 0) << "thread " << k;
}

}  // namespace
}  // namespace vorlane
