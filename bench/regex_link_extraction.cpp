// SPDX-License-Identifier: MIT
// Link extraction from a 1 MiB listing page with 2,000 advertisement links: RegexObject (Create,
// MatchCount, SubMatchText of every link) beside a bare PCRE2 16-bit JIT loop doing the same
// work on the same page (GBK to UTF-16, compile, search every match, each link back to GBK).
// RegexObject keeps compiled patterns per thread, so the bare loop with the pattern compiled once
// is the closest baseline; the one that compiles every time shows what the keeping saves.
// The search alone, on the page already in UTF-16, shows what the search's limits cost: the
// engine's global loop (budget callout, memory cap) beside the bare loop of pcre2_match calls.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <benchmark/benchmark.h>
#include <pcre2.h>
#include <unicode/ucnv.h>

#include <memory>
#include <string>
#include <vector>

#include "encoding/code_page.h"
#include "regex/internal/engine_strings.h"
#include "regex/internal/regex_engine.h"
#include "regex/regex_object.h"
#include "testsupport/listing_pages.h"

namespace {

using vorlane::Text;

constexpr int kLinks = vorlane::test::kMebibyteListingLinks;
constexpr auto& ListingPage = vorlane::test::MebibyteListingPage;

// The listing-link pattern with its quote marker ("#引号" in GBK).
const Text kLinkPattern = "<a href=#\xD2\xFD\xBA\xC5(.*?)?type=d&pos";
constexpr char16_t kBareLinkPattern[] = u"<a href=\"(.*?)?type=d&pos";

void BM_RegexObjectLinkExtraction(benchmark::State& state) {
  const Text& page = ListingPage();
  std::size_t links = 0;
  for (auto _ : state) {
    vorlane::RegexObject finder;
    finder.Create(kLinkPattern, page, false, false, true, true);
    const int count = finder.MatchCount();
    for (int i = 1; i <= count; ++i) {
      Text link = finder.SubMatchText(i, 1);
      benchmark::DoNotOptimize(link);
    }
    links = static_cast<std::size_t>(count);
  }
  if (links != kLinks) state.SkipWithError("wrong number of links");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
  state.counters["links"] = static_cast<double>(links);
}

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// The bare loop: one ICU converter, one compiled pattern, pcre2_match from the end of each match.
// With `convertPage` false the UTF-16 page is made once outside the timing, with
// `compilePattern` false the pattern is compiled (and JIT-compiled) once outside the timing.
void BareLinkExtraction(benchmark::State& state, bool convertPage, bool compilePattern) {
  const Text& page = ListingPage();
  UErrorCode error = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> gbk(ucnv_open("windows-936-2000", &error));
  auto toUtf16 = [&](std::u16string& units) {
    units.resize(page.size() + 1);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(gbk.get(), units.data(), static_cast<int32_t>(units.size()),
                                    page.data(), static_cast<int32_t>(page.size()), &status);
    units.resize(static_cast<std::size_t>(n));
    units.push_back(u'\0');  // searched with its terminator, as the object searches it
  };
  auto compile = [] {
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    std::unique_ptr<pcre2_code, CodeFree> code(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kBareLinkPattern), PCRE2_ZERO_TERMINATED,
                      PCRE2_UTF | PCRE2_CASELESS, &errorCode, &errorOffset, nullptr));
    pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
    return code;
  };
  std::u16string subject;
  if (!convertPage) toUtf16(subject);
  std::unique_ptr<pcre2_code, CodeFree> code;
  if (!compilePattern) code = compile();
  std::size_t links = 0;
  for (auto _ : state) {
    if (convertPage) toUtf16(subject);
    if (compilePattern) code = compile();
    std::unique_ptr<pcre2_match_data, MatchDataFree> data(
        pcre2_match_data_create_from_pattern(code.get(), nullptr));
    const auto* units = reinterpret_cast<PCRE2_SPTR>(subject.data());
    std::vector<Text> found;
    std::size_t start = 0;
    std::uint32_t options = 0;
    while (pcre2_match(code.get(), units, subject.size(), start, options, data.get(), nullptr) >
           0) {
      const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
      Text link(2 * (ovector[3] - ovector[2]) + 1, '\0');
      UErrorCode status = U_ZERO_ERROR;
      const int32_t n = ucnv_fromUChars(gbk.get(), link.data(), static_cast<int32_t>(link.size()),
                                        subject.data() + ovector[2],
                                        static_cast<int32_t>(ovector[3] - ovector[2]), &status);
      link.resize(static_cast<std::size_t>(n));
      found.push_back(std::move(link));
      start = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
      options = PCRE2_NO_UTF_CHECK;
    }
    benchmark::DoNotOptimize(found.data());
    links = found.size();
  }
  if (links != kLinks) state.SkipWithError("wrong number of links");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
  state.counters["links"] = static_cast<double>(links);
}

void BM_BarePcre2LinkExtraction(benchmark::State& state) { BareLinkExtraction(state, true, true); }

void BM_BarePcre2LinkExtractionPatternCompiledBefore(benchmark::State& state) {
  BareLinkExtraction(state, true, false);
}

void BM_BarePcre2LinkExtractionPageConvertedBefore(benchmark::State& state) {
  BareLinkExtraction(state, false, true);
}

// The page as the engine searches it, and the pattern with its quote marker replaced.
const std::u16string& ListingPageUnits() {
  static const std::u16string units = vorlane::SearchedEngineString(ListingPage());
  return units;
}

void BM_RegexEngineLinkSearch(benchmark::State& state) {
  const auto page = std::make_shared<const std::u16string>(ListingPageUnits());
  std::size_t links = 0;
  for (auto _ : state) {
    vorlane::RegexEngine engine;
    engine.SetIgnoreCase(true);
    engine.SetGlobal(true);
    engine.SetPattern(kBareLinkPattern);
    const auto matches = engine.Execute(page);
    links = matches ? static_cast<std::size_t>(matches->Count()) : 0;
    benchmark::DoNotOptimize(matches.get());
  }
  if (links != kLinks) state.SkipWithError("wrong number of links");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page->size() * 2));
  state.counters["links"] = static_cast<double>(links);
}

// The bare loop over the same units, pattern compiled once: every match's offsets kept, as the
// engine keeps them.
void BM_BarePcre2LinkSearch(benchmark::State& state) {
  const std::u16string& page = ListingPageUnits();
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  const std::unique_ptr<pcre2_code, CodeFree> code(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kBareLinkPattern), PCRE2_ZERO_TERMINATED,
                    PCRE2_UTF | PCRE2_CASELESS, &errorCode, &errorOffset, nullptr));
  pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
  const auto* units = reinterpret_cast<PCRE2_SPTR>(page.data());
  std::size_t links = 0;
  for (auto _ : state) {
    const std::unique_ptr<pcre2_match_data, MatchDataFree> data(
        pcre2_match_data_create_from_pattern(code.get(), nullptr));
    std::vector<std::size_t> offsets;
    std::size_t start = 0;
    while (pcre2_match(code.get(), units, page.size(), start, start == 0 ? 0 : PCRE2_NO_UTF_CHECK,
                       data.get(), nullptr) > 0) {
      const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
      offsets.insert(offsets.end(), ovector, ovector + 4);
      start = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
    }
    benchmark::DoNotOptimize(offsets.data());
    links = offsets.size() / 4;
  }
  if (links != kLinks) state.SkipWithError("wrong number of links");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size() * 2));
  state.counters["links"] = static_cast<double>(links);
}

BENCHMARK(BM_RegexObjectLinkExtraction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarePcre2LinkExtraction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarePcre2LinkExtractionPatternCompiledBefore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarePcre2LinkExtractionPageConvertedBefore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegexEngineLinkSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarePcre2LinkSearch)->Unit(benchmark::kMicrosecond);

}  // namespace
