// SPDX-License-Identifier: MIT
// FindText and ReplaceText on 1 MiB of GBK text (Chinese double-byte characters mixed with ASCII
// markup and numbers), beside std::string::find and a find-and-append loop on std::string doing
// the same work in the same run. The baselines are byte searches that know nothing of characters.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "testsupport/gbk_reference.h"
#include "web/internal/text_ops.h"

namespace {

constexpr std::size_t kTextSize = 1 << 20;

// An advertisement listing: Chinese titles, names and units around ASCII markup and numbers.
std::string ListingUtf8(std::size_t size) {
  static constexpr std::string_view kWords[] = {
      "二手车", "北京",   "朝阳区", "个人", "急售", "车况良好", "一手",   "原版原漆",
      "联系人", "王先生", "李女士", "电话", "价格", "万元",     "公里",   "自动挡",
      "手动挡", "大众",   "丰田",   "本田", "别克", "无事故",   "可分期", "过户"};
  std::string text;
  for (unsigned item = 0; text.size() < size; ++item) {
    text += "<li data-id=\"" + std::to_string(1000000 + item) + "\"><a href=\"/bj/ershouche/";
    text += std::to_string(40000000 + item * 7) + "x.shtml\">";
    for (unsigned w = 0; w < 4; ++w) text += kWords[(item * 5 + w * 3) % std::size(kWords)];
    text += "</a><span>" + std::to_string(3 + item % 40) + ".5万元</span><p>";
    text += kWords[(item + 8) % std::size(kWords)];
    text += " 138" + std::to_string(10000000 + item) + "</p></li>\n";
  }
  return text;
}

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
    std::string body = vorlane::test::Gbk(ListingUtf8(2 * kTextSize));
    body.resize(kTextSize - 200);
    // End on a whole character: drop trailing bytes of 0x80 and above in odd number.
    std::size_t run = 0;
    while (run < body.size() && static_cast<unsigned char>(body[body.size() - 1 - run]) >= 0x80) {
      ++run;
    }
    if (run % 2 == 1) body.pop_back();
    c.text = body + c.nearEnd;
    c.text += vorlane::test::Gbk(ListingUtf8(2 * kTextSize)).substr(0, kTextSize - c.text.size());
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
