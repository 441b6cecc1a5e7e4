// SPDX-License-Identifier: MIT
// FindText and ReplaceText on 1 MiB of GBK text (Chinese double-byte characters mixed with ASCII
// markup and numbers), beside std::string::find and a find-and-append loop on std::string doing
// the same work in the same run. The baselines are byte searches that know nothing of characters.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "testsupport/gbk_reference.h"
#include "testsupport/listing_pages.h"
#include "web/internal/text_ops.h"

namespace {

constexpr std::size_t kTextSize = 1 << 20;

struct Corpus {
  std::string text;      // about 1 MiB of GBK
  std::string nearEnd;   // occurs once, 200 bytes before the end
  std::string missing;   // occurs nowhere
  std::string frequent;  // occurs in every item
  std::string replacement;
};

const Corpus& TheCorpus() {
  static const Corpus corpus = [] {
    Corpus c;
    c.nearEnd = vorlane::test::Gbk("联系人：赵女士");
    c.missing = vorlane::test::Gbk("联系人：钱女士");
    c.frequent = vorlane::test::Gbk("万元");
    c.replacement = vorlane::test::Gbk("万人民币");
    const std::string words = vorlane::test::Gbk(vorlane::test::ListingOfWords(2 * kTextSize));
    std::string body = words.substr(0, kTextSize - 200);
    // End on a whole character: drop trailing bytes of 0x80 and above in odd number.
    std::size_t run = 0;
    while (run < body.size() && static_cast<unsigned char>(body[body.size() - 1 - run]) >= 0x80) {
      ++run;
    }
    if (run % 2 == 1) body.pop_back();
    c.text = body + c.nearEnd;
    c.text += words.substr(0, kTextSize - c.text.size());
    return c;
  }();
  return corpus;
}

void SetThroughput(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TheCorpus().text.size()));
}

// Both sides must agree, or the comparison means nothing.
bool SameFind(const std::string& needle) {
  const std::string& text = TheCorpus().text;
  const std::size_t expected = text.find(needle);
  const int found = vorlane::FindText(text, needle);
  return expected == std::string::npos ? found == -1 : found == static_cast<int>(expected) + 1;
}

std::string StdReplaceAll(const std::string& text, const std::string& part,
                          const std::string& replacement) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (std::size_t hit; (hit = text.find(part, pos)) != std::string::npos;
       pos = hit + part.size()) {
    out.append(text, pos, hit - pos);
    out += replacement;
  }
  out.append(text, pos);
  return out;
}

void FindTextNearEnd(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  if (!SameFind(c.nearEnd)) return state.SkipWithError("FindText and find disagree");
  for (auto _ : state) benchmark::DoNotOptimize(vorlane::FindText(c.text, c.nearEnd));
  SetThroughput(state);
}

void StdFindNearEnd(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  for (auto _ : state) benchmark::DoNotOptimize(c.text.find(c.nearEnd));
  SetThroughput(state);
}

void FindTextMissing(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  if (!SameFind(c.missing)) return state.SkipWithError("FindText and find disagree");
  for (auto _ : state) benchmark::DoNotOptimize(vorlane::FindText(c.text, c.missing));
  SetThroughput(state);
}

void StdFindMissing(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  for (auto _ : state) benchmark::DoNotOptimize(c.text.find(c.missing));
  SetThroughput(state);
}

void ReplaceTextMany(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  const std::string result = vorlane::ReplaceText(c.text, c.frequent, c.replacement);
  if (result == c.text || result != StdReplaceAll(c.text, c.frequent, c.replacement)) {
    return state.SkipWithError("ReplaceText and the std::string loop disagree");
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(vorlane::ReplaceText(c.text, c.frequent, c.replacement));
  }
  SetThroughput(state);
}

void StdReplaceMany(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  for (auto _ : state) {
    benchmark::DoNotOptimize(StdReplaceAll(c.text, c.frequent, c.replacement));
  }
  SetThroughput(state);
}

}  // namespace

BENCHMARK(StdFindNearEnd)->Unit(benchmark::kMicrosecond);
BENCHMARK(FindTextNearEnd)->Unit(benchmark::kMicrosecond);
BENCHMARK(StdFindMissing)->Unit(benchmark::kMicrosecond);
BENCHMARK(FindTextMissing)->Unit(benchmark::kMicrosecond);
BENCHMARK(StdReplaceMany)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReplaceTextMany)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
