// SPDX-License-Identifier: MIT
// The first search of a pattern on a thread: everything a worker pays before its first match
// (the pattern compiled for both engines, RE2's translation, PCRE2's JIT) on a short
// advertisement-sized text, beside bare PCRE2 compiling and JIT-compiling the same pattern once
// and searching the same text. Each iteration searches with a pattern the thread no longer keeps:
// the harvest's contact pattern ending in an optional run of "x" whose bound goes round 64
// values, four times what a thread keeps.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <benchmark/benchmark.h>
#include <pcre2.h>

#include <cstdint>
#include <string>

#include "regex/regex_object.h"

namespace {

using vorlane::Text;

constexpr char kContactPattern[] =
    "<p><span>\xC1\xAA\xCF\xB5\xC8\xCB\xA3\xBA</span>(.*?)<span>[\\s\\S]*?<p><span>"
    "\xB5\xE7\xBB\xB0\xA3\xBA</span><span>(.*?)</span></p>";
constexpr char16_t kBareContactPattern[] =
    u"<p><span>\u8054\u7cfb\u4eba\uff1a</span>(.*?)<span>[\\s\\S]*?<p><span>"
    u"\u7535\u8bdd\uff1a</span><span>(.*?)</span></p>";

// A short advertisement: the contact block and a little around it.
const Text& Advertisement() {
  static const Text page =
      "<html><body><div><p><span>\xC1\xAA\xCF\xB5\xC8\xCB\xA3\xBA</span>Wang<span>x</span></p>\n"
      "<p><span>\xB5\xE7\xBB\xB0\xA3\xBA</span><span>13800000017</span></p></div></body></html>";
  return page;
}

constexpr std::uint64_t kPatternVariants = 64;

// The contact pattern, made new by a bound that matches the same text.
std::string FreshPattern(std::uint64_t serial) {
  return kContactPattern + std::string("x{0,") + std::to_string(1 + serial % kPatternVariants) +
         "}";
}

void BM_FirstSearchOfAPattern(benchmark::State& state) {
  std::uint64_t serial = 0;
  int matches = 0;
  for (auto _ : state) {
    vorlane::RegexObject regex;
    regex.Create(FreshPattern(++serial), Advertisement(), false, false, true, false);
    matches = regex.MatchCount();
    benchmark::DoNotOptimize(matches);
  }
  if (matches != 1) state.SkipWithError("the contact was not found");
}

// The least the same first search needs: PCRE2 compiles and JIT-compiles the pattern once and
// searches the text once.
void BM_BarePcre2FirstSearchOfAPattern(benchmark::State& state) {
  std::u16string text;
  for (const char c : std::string("<html><body><div><p><span>")) text.push_back(c);
  text +=
      u"\u8054\u7cfb\u4eba\uff1a</span>Wang<span>x</span></p>\n<p><span>\u7535\u8bdd\uff1a"
      u"</span><span>13800000017</span></p></div></body></html>";
  std::uint64_t serial = 0;
  int rc = 0;
  for (auto _ : state) {
    std::u16string pattern = kBareContactPattern;
    pattern += u"x{0,";
    for (const char c : std::to_string(1 + ++serial % kPatternVariants)) pattern.push_back(c);
    pattern += u"}";
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     PCRE2_UTF | PCRE2_CASELESS, &error, &errorOffset, nullptr);
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data,
                     nullptr);
    benchmark::DoNotOptimize(rc);
    pcre2_match_data_free(data);
    pcre2_code_free(code);
  }
  if (rc <= 0) state.SkipWithError("the contact was not found");
}

BENCHMARK(BM_FirstSearchOfAPattern)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarePcre2FirstSearchOfAPattern)->Unit(benchmark::kMicrosecond);

}  // namespace
