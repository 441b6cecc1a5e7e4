// SPDX-License-Identifier: MIT
// CPU time per advertisement row: HarvestListingPage over one listing page of 1,000 links
// (fetch, conversion, extraction, hand-over), beside the bare libcurl fetch of the same 1,000
// pages with the same transfer settings. The server runs on threads of its own; CPU time is the
// benchmark thread's.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/advertisement_page.h"
#include "bench/bare_curl_fetch.h"
#include "encoding/code_page.h"
#include "harvest/harvest_listing_page.h"
#include "regex/regex_object.h"
#include "testsupport/test_http_server.h"
#include "web/http_lifecycle.h"

namespace {

constexpr int kLinks = 1000;

// 1,000 advertisements and the listing that links them; each benchmark starts its own.
class AdvertisementSite {
 public:
  AdvertisementSite() {
    server_.RoutePrefix("/ad/", [](const vorlane::test::ReceivedRequest& request) {
      vorlane::test::TestResponse response;
      response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
      const int id = std::atoi(request.Path().c_str() + 4);
      response.body = vorlane::bench::AdvertisementPage("王先生" + std::to_string(id), id);
      return response;
    });
    server_.Start();
    std::string listing = "<html><head><meta charset=\"utf-8\"></head><body><ul>\n";
    for (int id = 0; id < kLinks; ++id) {
      const std::string url = server_.Url("/ad/" + std::to_string(id) + ".html");
      urls_.push_back(url + "?");  // group 1 of the link pattern keeps the '?'
      listing += "<li><a href=\"" + url + "?type=d&pos=" + std::to_string(id) + "\">车</a></li>\n";
    }
    listing_ = vorlane::Utf8ToAnsi(listing + "</ul></body></html>\n");
  }

  const vorlane::Text& GbkListing() const { return listing_; }
  const std::vector<std::string>& Urls() const { return urls_; }
  void ClearRequests() { server_.ClearRequests(); }

 private:
  vorlane::test::TestHttpServer server_;
  vorlane::Text listing_;
  std::vector<std::string> urls_;
};

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// CPU seconds per row of each benchmark, for the comparison printed at the end.
double harvestPerRow = 0;
double barePerRow = 0;

void ReportPerRow(benchmark::State& state, double cpuSeconds, double& perRow) {
  const auto rows = static_cast<double>(state.iterations()) * kLinks;
  perRow = cpuSeconds / rows;
  state.counters["cpu_us_per_row"] = perRow * 1e6;
  state.SetItemsProcessed(state.iterations() * kLinks);
}

class CountingRows : public vorlane::RowHandOver {
 public:
  void AddRowAtTop(const vorlane::Text& column0, const vorlane::Text&,
                   const vorlane::Text& column2) override {
    rows_ += 1;
    filled_ += !column0.empty() && !column2.empty();
  }
  long rows_ = 0;
  long filled_ = 0;
};

void BM_HarvestListingPage(benchmark::State& state) {
  vorlane::HttpGlobalInit();
  AdvertisementSite site;
  CountingRows rows;
  double cpu = 0;
  for (auto _ : state) {
    const double started = ThreadCpuSeconds();
    benchmark::DoNotOptimize(vorlane::HarvestListingPage(
        site.GbkListing(), [] { return false; }, rows));
    cpu += ThreadCpuSeconds() - started;
    site.ClearRequests();
  }
  if (rows.filled_ != rows.rows_ || rows.rows_ != state.iterations() * kLinks) {
    state.SkipWithError("rows missing or without contact");
  }
  ReportPerRow(state, cpu, harvestPerRow);
}

void BM_BareFetch(benchmark::State& state) {
  vorlane::HttpGlobalInit();
  AdvertisementSite site;
  const vorlane::bench::BareCurlShare share;
  long filled = 0;
  double cpu = 0;
  for (auto _ : state) {
    const double started = ThreadCpuSeconds();
    for (const std::string& url : site.Urls())
      filled += !vorlane::bench::BareCurlFetch(url, share).empty();
    cpu += ThreadCpuSeconds() - started;
    site.ClearRequests();
  }
  if (filled != state.iterations() * kLinks) state.SkipWithError("pages not fetched");
  ReportPerRow(state, cpu, barePerRow);
}

// The two parts of a row on their own: the fetch through the HTTP layer, and the conversion and
// contact extraction of one advertisement page (no network).
void BM_FetchTextOnly(benchmark::State& state) {
  vorlane::HttpGlobalInit();
  AdvertisementSite site;
  double cpu = 0;
  double unused = 0;
  for (auto _ : state) {
    const double started = ThreadCpuSeconds();
    for (const std::string& url : site.Urls()) benchmark::DoNotOptimize(vorlane::FetchText(url));
    cpu += ThreadCpuSeconds() - started;
    site.ClearRequests();
  }
  ReportPerRow(state, cpu, unused);
}
BENCHMARK(BM_FetchTextOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ConvertAndExtractOnly(benchmark::State& state) {
  const std::string utf8 = vorlane::bench::AdvertisementPage("王先生17", 17);
  for (auto _ : state) {
    vorlane::RegexObject finder;
    const vorlane::Text gbk = vorlane::Utf8ToAnsi(utf8);
    finder.Create(vorlane::Text(vorlane::ContactPattern), gbk, false, false, true, true);
    benchmark::DoNotOptimize(finder.SubMatchText(1, 1));
    benchmark::DoNotOptimize(finder.SubMatchText(1, 2));
  }
}
BENCHMARK(BM_ConvertAndExtractOnly)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_BareFetch)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_HarvestListingPage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Runs last: the two figures above side by side.
void BM_RowCostRatio(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(barePerRow);
  if (barePerRow > 0 && harvestPerRow > 0) {
    state.counters["harvest_over_bare"] = harvestPerRow / barePerRow;
    std::printf("CPU time per row: harvest %.1f us, bare fetch %.1f us, ratio %.2f (goal <= 1.3)\n",
                harvestPerRow * 1e6, barePerRow * 1e6, harvestPerRow / barePerRow);
  }
}
BENCHMARK(BM_RowCostRatio)->Iterations(1);

}  // namespace
