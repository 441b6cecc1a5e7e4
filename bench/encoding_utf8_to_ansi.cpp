// SPDX-License-Identifier: MIT
// Utf8ToAnsi on a 1 MiB UTF-8 page of Chinese and HTML, beside glibc iconv(3) doing the same
// UTF-8 to GBK conversion into a fresh buffer; the two steps through UTF-16 (as wide text and as
// UTF-16 strings) show what the one pass saves.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>
#include <string_view>

#include "encoding/code_page.h"
#include "testsupport/listing_pages.h"

namespace {

// 1 << 20 is 1,048,576 bytes.
constexpr std::size_t kPageSize = 1 << 20;

const std::string& Page() {
  // The function-local static builds the page once, on the first call, which each benchmark makes
  // before its timed loop.
  static const std::string page = vorlane::test::ListingOfWords(kPageSize);
  return page;
}

class Iconv {
 public:
  // iconv_open returns (iconv_t)-1 on failure, which ok() tests; the destructor closes only a real
  // descriptor.
  Iconv() : descriptor_(iconv_open("GBK", "UTF-8")) {}
  ~Iconv() {
    if (ok()) iconv_close(descriptor_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  bool ok() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

  std::string Convert(const std::string& utf8) {
    // A call with null buffers resets the conversion state, so every Convert starts from the
    // initial state.
    iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
    // UTF-8 never gets longer as GBK: ASCII stays one byte, and a Chinese character shrinks from
    // three bytes to two. So the input size plus one is enough room.
    std::string out(utf8.size() + 1, '\0');
    char* source = const_cast<char*>(utf8.data());
    std::size_t sourceLeft = utf8.size();
    char* target = out.data();
    std::size_t targetLeft = out.size();
    // Any failure, whether invalid input, a character GBK lacks or a full buffer, returns "".
    if (iconv(descriptor_, &source, &sourceLeft, &target, &targetLeft) == static_cast<size_t>(-1)) {
      return {};
    }
    // targetLeft is the room left unused, so trimming it keeps exactly the converted bytes.
    out.resize(out.size() - targetLeft);
    return out;
  }

 private:
  iconv_t descriptor_;
};

void SetThroughput(benchmark::State& state) {
  // Throughput counts the UTF-8 bytes read per iteration, the same figure for every benchmark
  // here.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Page().size()));
}

void BM_Utf8ToAnsi(benchmark::State& state) {
  const std::string& page = Page();
  Iconv reference;
  // Before timing, the two results must agree byte for byte; otherwise the benchmark is skipped.
  if (!reference.ok() || vorlane::Utf8ToAnsi(page) != reference.Convert(page)) {
    state.SkipWithError("Utf8ToAnsi and iconv disagree on the page");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(vorlane::Utf8ToAnsi(page));
  SetThroughput(state);
}

void BM_Utf8ToAnsiTwoSteps(benchmark::State& state) {
  const std::string& page = Page();
  for (auto _ : state) {
    // Two passes with wide text in between, so each iteration also builds and frees the
    // intermediate string.
    benchmark::DoNotOptimize(
        vorlane::WideToMultiByte(vorlane::MultiByteToWide(page), vorlane::kCodePageGbk));
  }
  SetThroughput(state);
}

void BM_Utf8ToAnsiTwoStepsUtf16(benchmark::State& state) {
  const std::string& page = Page();
  for (auto _ : state) {
    const std::u16string units =
        vorlane::MultiByteToUtf16(page, vorlane::kCodePageUtf8).value_or(std::u16string());
    benchmark::DoNotOptimize(vorlane::Utf16ToMultiByte(units, vorlane::kCodePageGbk));
  }
  SetThroughput(state);
}

void BM_IconvBaseline(benchmark::State& state) {
  const std::string& page = Page();
  Iconv iconv;
  // The page is not empty, so an empty result can only mean that iconv failed.
  if (!iconv.ok() || iconv.Convert(page).empty()) {
    state.SkipWithError("iconv cannot convert the page");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(iconv.Convert(page));
  SetThroughput(state);
}

}  // namespace

// The benchmarks run in the order they are registered, with times shown in milliseconds.
BENCHMARK(BM_IconvBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToAnsi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToAnsiTwoSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToAnsiTwoStepsUtf16)->Unit(benchmark::kMillisecond);

// Defines main, which parses the benchmark flags and runs the registered benchmarks.
BENCHMARK_MAIN();
