// SPDX-License-Identifier: MIT
// CPU time per advertisement row: HarvestListingPage over one listing page of 1,000 links
// (fetch, conversion, extraction, hand-over), beside the bare libcurl fetch of the same 1,000
// pages with the same transfer settings. The server runs on threads of its own; CPU time is the
// benchmark thread's.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <optional>
#include <string>
#include <vector>

#include "bench/bare_curl_fetch.h"
#include "bench/cpu_clock.h"
#include "bench/goal_report.h"
#include "encoding/code_page.h"
#include "harvest/harvest_listing_page.h"
#include "regex/regex_object.h"
#include "testsupport/advertisement_pages.h"
#include "testsupport/listing_pages.h"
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
      response.body = vorlane::test::SellerAdvertisementPage("王先生" + std::to_string(id), id);
      return response;
    });
    server_.Start();
    std::vector<vorlane::test::ListingLink> links;
    for (int id = 0; id < kLinks; ++id) {
      const std::string url = server_.Url("/ad/" + std::to_string(id) + ".html");
      urls_.push_back(url + "?");  // group 1 of the link pattern keeps the '?'
      links.push_back({url});
    }
    listing_ = vorlane::Utf8ToAnsi(vorlane::test::ListingPage(links));
  }

  const vorlane::Text& GbkListing() const { return listing_; }
  const std::vector<std::string>& Urls() const { return urls_; }
  void ClearRequests() { server_.ClearRequests(); }

 private:
  vorlane::test::TestHttpServer server_;
  vorlane::Text listing_;
  std::vector<std::string> urls_;
};

using vorlane::bench::ThreadCpuSeconds;

// CPU microseconds per row of each benchmark, for the goal reported at the end; none when its
// run went wrong.
struct PerRow {
  bool ran = false;
  std::optional<double> us;
};
PerRow harvestPerRow;
PerRow barePerRow;

void ReportPerRow(benchmark::State& state, double cpuSeconds, bool right, PerRow& perRow) {
  const auto rows = static_cast<double>(state.iterations()) * kLinks;
  perRow.ran = true;
  perRow.us.reset();
  if (right && rows > 0) perRow.us = cpuSeconds / rows * 1e6;
  state.counters["cpu_us_per_row"] = cpuSeconds / rows * 1e6;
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
  const bool right = rows.filled_ == rows.rows_ && rows.rows_ == state.iterations() * kLinks;
  if (!right) state.SkipWithError("rows missing or without contact");
  ReportPerRow(state, cpu, right, harvestPerRow);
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
  const bool right = filled == state.iterations() * kLinks;
  if (!right) state.SkipWithError("pages not fetched");
  ReportPerRow(state, cpu, right, barePerRow);
}

// The two parts of a row on their own: the fetch through the HTTP layer, and the conversion and
// contact extraction of one advertisement page (no network).
void BM_FetchTextOnly(benchmark::State& state) {
  vorlane::HttpGlobalInit();
  AdvertisementSite site;
  double cpu = 0;
  PerRow unused;
  for (auto _ : state) {
    const double started = ThreadCpuSeconds();
    for (const std::string& url : site.Urls()) benchmark::DoNotOptimize(vorlane::FetchText(url));
    cpu += ThreadCpuSeconds() - started;
    site.ClearRequests();
  }
  ReportPerRow(state, cpu, true, unused);
}
BENCHMARK(BM_FetchTextOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ConvertAndExtractOnly(benchmark::State& state) {
  const std::string utf8 = vorlane::test::SellerAdvertisementPage("王先生17", 17);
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

// Runs last: the two figures above side by side, held to their goal.
void BM_RowCostRatio(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(barePerRow);
  if (!harvestPerRow.ran) return;  // left out by a filter
  if (harvestPerRow.us && barePerRow.us) {
    state.counters["harvest_over_bare"] = *harvestPerRow.us / *barePerRow.us;
  }
  vorlane::bench::ReportGoal(vorlane::bench::RatioAtMost("BM_HarvestListingPage", harvestPerRow.us,
                                                         "BM_BareFetch", barePerRow.us,
                                                         "us CPU per row", 1.3));
}
BENCHMARK(BM_RowCostRatio)->Iterations(1)->Repetitions(1);

}  // namespace
