// SPDX-License-Identifier: MIT
// The site as far away as a real one: an https site at a host name behind a relay of 50 ms round
// trips (a new connection one more, for its handshake), its listing host answering the listing's
// http address with a redirect to https, 20 advertisements per listing page.
// - BM_FarListingPages: one worker's listing pages (the listing and its 20 advertisements through
//   FetchText and HarvestListingPage); the time between consecutive advertisement requests at the
//   site, in round trips (goal: median at most 1.1; a kept-alive connection's floor is 1), beside
//   the bare libcurl fetch of the same advertisements on a kept-alive connection; and the
//   connections opened per request (goal: at most 0.05), beside the bare fetch on fresh
//   connections.
// - BM_FarFirstRows: the collection control's three workers with the real wait between listing
//   pages; the time until the 120th row, over the schedule's floor (each worker's wait per listing
//   page plus one round trip per fetch; goal: at most 1.15 times).
// - BM_HttpsRequestCpu: the calling thread's CPU per https request of WebRequest, at no distance
//   (goal: at most 1.5 times), beside a bare libcurl https request on a kept-alive connection,
//   each the median of turns taken in alternation.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bench/bare_curl_fetch.h"
#include "bench/cpu_clock.h"
#include "bench/goal_report.h"
#include "encoding/code_page.h"
#include "harvest/collection_control.h"
#include "harvest/harvest_listing_page.h"
#include "testsupport/advertisement_pages.h"
#include "testsupport/far_site.h"
#include "testsupport/listing_pages.h"
#include "web/http_lifecycle.h"
#include "web/internal/http_settings.h"
#include "web/web_request.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using vorlane::Text;
using vorlane::bench::Printed;
using vorlane::test::FarSite;

constexpr auto kRoundTrip = 50ms;
constexpr int kAdsPerListing = 20;
constexpr int kWorkers = 3;
constexpr std::size_t kFirstRows = 120;
constexpr char kListingTarget[] = "/bj/ershouche/?domain=bj&url=ershouche&d=&page=";

// Listing page N links advertisements N*20 .. N*20+19, at https; each advertisement names its
// seller.
void AddSiteRoutes(FarSite& site) {
  site.Secure().Route("/bj/ershouche/", [&site](const vorlane::test::ReceivedRequest& request) {
    const std::string target = request.target;
    const int page = std::atoi(target.c_str() + target.rfind('=') + 1);
    std::vector<vorlane::test::ListingLink> links;
    for (int i = 0; i < kAdsPerListing; ++i) {
      links.push_back(
          {site.HttpsUrl("/ad/" + std::to_string(page * kAdsPerListing + i) + ".html")});
    }
    return vorlane::test::TestResponse{200, {}, {}, vorlane::test::ListingPage(links)};
  });
  site.Secure().RoutePrefix("/ad/", [](const vorlane::test::ReceivedRequest& request) {
    const int id = std::atoi(request.Path().c_str() + 4);
    return vorlane::test::TestResponse{
        200, {}, {}, vorlane::test::SellerAdvertisementPage("王先生" + std::to_string(id), id)};
  });
}

std::vector<std::string> ResolveEntries(const FarSite& site) {
  std::vector<std::string> entries;
  for (const int port : site.Ports()) {
    entries.push_back(std::string(FarSite::kHost) + ":" + std::to_string(port) + ":127.0.0.1");
  }
  return entries;
}

// The far site with its routes, and the HTTP layer's settings that reach it while this lives.
struct ReachableSite {
  explicit ReachableSite(std::chrono::milliseconds roundTrip) : site(roundTrip) {
    AddSiteRoutes(site);
  }

  bool Start() {
    if (!site.Start()) return false;
    settings.TrustCaFile(site.CaFile());
    for (const int port : site.Ports()) {
      settings.Resolve(std::string(FarSite::kHost), port, "127.0.0.1");
    }
    return true;
  }

  FarSite site;
  vorlane::ScopedHttpSettings settings;
};

// The gaps between consecutive advertisement requests the site received from `first` on, in
// round trips; a gap across a listing request is left out.
std::vector<double> AdvertisementGaps(const FarSite& site, std::size_t first) {
  const auto requests = site.Secure().Requests();
  std::vector<double> gaps;
  for (std::size_t i = std::max<std::size_t>(first, 1); i < requests.size(); ++i) {
    if (!requests[i].Path().starts_with("/ad/") || !requests[i - 1].Path().starts_with("/ad/")) {
      continue;
    }
    const std::chrono::duration<double> gap = requests[i].arrival - requests[i - 1].arrival;
    gaps.push_back(gap / kRoundTrip);
  }
  return gaps;
}

std::optional<double> Median(std::vector<double> values) {
  if (values.empty()) return std::nullopt;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// What the benchmarks measured: none where a run went wrong; a goal is reported only where its
// benchmark ran.
struct Figures {
  bool listingRan = false;
  bool firstRowsRan = false;
  bool cpuRan = false;
  std::optional<double> programGap;  // round trips, median
  std::optional<double> bareGap;     // the same for the bare kept-alive fetch
  std::optional<double> connectionsPerRequest;
  std::optional<double> bareFreshConnectionsPerRequest;
  std::optional<double> firstRowsOverFloor;
  std::string firstRowsDetail;
  std::optional<double> programCpuUs;
  std::optional<double> bareCpuUs;
} figures;

// Rows handed over: those with a telephone counted, and when the wanted one arrived.
class TimedRows : public vorlane::RowHandOver {
 public:
  explicit TimedRows(std::size_t wanted) : wanted_(wanted) {}
  void AddRowAtTop(const Text&, const Text&, const Text& phone) override {
    std::lock_guard lock(mutex_);
    if (phone.empty() || ++count_ != wanted_) return;
    reached_ = Clock::now();
    arrived_.notify_all();
  }
  std::size_t Count() {
    std::lock_guard lock(mutex_);
    return count_;
  }
  std::optional<Clock::time_point> WaitForWanted(std::chrono::seconds timeout) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, timeout, [&] { return reached_.has_value(); });
    return reached_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::size_t wanted_;
  std::size_t count_ = 0;
  std::optional<Clock::time_point> reached_;
};

// The listing pages one worker harvests, one an iteration, as a worker does: the listing's http
// address (redirected to https), then its advertisements.
void BM_FarListingPages(benchmark::State& state) {
  figures.listingRan = true;
  ReachableSite reachable(kRoundTrip);
  if (!reachable.Start()) return state.SkipWithError("the far site did not start");
  const FarSite& site = reachable.site;
  TimedRows rows(0);
  std::vector<double> gaps;
  int page = 0;
  for (auto _ : state) {
    const std::size_t first = site.Secure().RequestCount();
    Text listing = vorlane::Utf8ToAnsi(
        vorlane::FetchText(site.HttpUrl(kListingTarget + std::to_string(page++))));
    vorlane::HarvestListingPage(
        std::move(listing), [] { return false; }, rows);
    const auto pageGaps = AdvertisementGaps(site, first);
    gaps.insert(gaps.end(), pageGaps.begin(), pageGaps.end());
  }
  const auto pages = double(state.iterations());
  const double requests = pages * (kAdsPerListing + 2);  // the redirect, the listing, the ads
  const bool right = rows.Count() == std::size_t(pages) * kAdsPerListing;
  if (!right) return state.SkipWithError("rows missing");
  figures.programGap = Median(gaps);
  figures.connectionsPerRequest = double(site.ConnectionCount()) / requests;
  state.counters["round_trips_per_ad"] = figures.programGap.value_or(0);
  state.counters["connections_per_request"] = *figures.connectionsPerRequest;
}
BENCHMARK(BM_FarListingPages)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baselines: the same advertisements straight through libcurl, on the thread's kept-alive
// connection, then on fresh connections.
void BM_FarBareFetches(benchmark::State& state) {
  FarSite site(kRoundTrip);
  AddSiteRoutes(site);
  if (!site.Start()) return state.SkipWithError("the far site did not start");
  const vorlane::bench::BareCurlShare share(site.CaFile(), ResolveEntries(site));
  std::vector<double> gaps;
  double freshConnections = 0;
  double freshRequests = 0;
  long fetched = 0;
  int page = 0;
  for (auto _ : state) {
    const std::size_t first = site.Secure().RequestCount();
    for (int i = 0; i < kAdsPerListing; ++i) {
      const std::string ad =
          site.HttpsUrl("/ad/" + std::to_string(page * kAdsPerListing + i) + ".html");
      fetched +=
          !vorlane::bench::BareCurlFetch(ad, share, vorlane::bench::BareConnection::kKeptAlive)
               .empty();
    }
    const auto pageGaps = AdvertisementGaps(site, first);
    gaps.insert(gaps.end(), pageGaps.begin(), pageGaps.end());
    const auto connectionsBefore = site.ConnectionCount();
    for (int i = 0; i < 4; ++i) {
      const std::string ad =
          site.HttpsUrl("/ad/" + std::to_string(page * kAdsPerListing + i) + ".html");
      fetched +=
          !vorlane::bench::BareCurlFetch(ad, share, vorlane::bench::BareConnection::kFresh).empty();
      ++freshRequests;
    }
    freshConnections += double(site.ConnectionCount() - connectionsBefore);
    ++page;
  }
  if (fetched != long(state.iterations()) * (kAdsPerListing + 4)) {
    return state.SkipWithError("pages not fetched");
  }
  figures.bareGap = Median(gaps);
  figures.bareFreshConnectionsPerRequest = freshConnections / freshRequests;
  state.counters["round_trips_per_ad"] = figures.bareGap.value_or(0);
}
BENCHMARK(BM_FarBareFetches)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The collection control's workers from the start until the 120th row, with the real wait.
void BM_FarFirstRows(benchmark::State& state) {
  figures.firstRowsRan = true;
  ReachableSite reachable(kRoundTrip);
  if (!reachable.Start()) return state.SkipWithError("the far site did not start");
  const FarSite& site = reachable.site;
  const vorlane::HarvestSettings harvest{.listingBaseUrl = site.HttpUrl(kListingTarget)};
  // Each worker's pages: the wait, then the redirect, the listing and its advertisements, each
  // one round trip.
  const int pagesPerWorker = int(kFirstRows) / (kWorkers * kAdsPerListing);
  const auto floor = pagesPerWorker * (harvest.pageWait + (kAdsPerListing + 2) * kRoundTrip);
  std::vector<double> ratios;
  for (auto _ : state) {
    auto rows = std::make_shared<TimedRows>(kFirstRows);
    vorlane::CollectionControl control(rows, harvest);
    const auto started = Clock::now();
    control.OnStartClicked();
    const auto reached = rows->WaitForWanted(std::chrono::seconds(60));
    control.OnStopClicked();
    const vorlane::AbortLifter lifter;
    control.EndAllWorkers(5s);
    if (!reached) return state.SkipWithError("rows missing");
    ratios.push_back(std::chrono::duration<double>(*reached - started) / floor);
  }
  figures.firstRowsOverFloor = Median(ratios);
  figures.firstRowsDetail = Printed("floor %.2f s", std::chrono::duration<double>(floor).count());
  state.counters["times_floor"] = figures.firstRowsOverFloor.value_or(0);
}
BENCHMARK(BM_FarFirstRows)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the calling thread, and the threads it starts, on the processor it runs on, for as long
// as it lives.
class OneProcessor {
 public:
  OneProcessor() {
    sched_getaffinity(0, sizeof found_, &found_);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
  }
  ~OneProcessor() { sched_setaffinity(0, sizeof found_, &found_); }
  OneProcessor(const OneProcessor&) = delete;
  OneProcessor& operator=(const OneProcessor&) = delete;

 private:
  cpu_set_t found_;
};

// CPU of the calling thread per https request, at no distance: WebRequest, then the bare
// kept-alive fetch, in short turns of 5 requests so that other load falls on both alike; each
// side's figure is the median of its turns, so that a burst of load on the machine moves neither.
void BM_HttpsRequestCpu(benchmark::State& state) {
  figures.cpuRan = true;
  // The site's threads and this one share one processor: whether the server answered from the
  // other processor changed either side's CPU per request by half from one run to the next.
  const OneProcessor pinned;
  ReachableSite reachable(0ms);
  if (!reachable.Start()) return state.SkipWithError("the far site did not start");
  const FarSite& site = reachable.site;
  const vorlane::bench::BareCurlShare share(site.CaFile(), ResolveEntries(site));
  const std::string ad = site.HttpsUrl("/ad/1.html");
  const auto bareFetch = [&] {
    return vorlane::bench::BareCurlFetch(ad, share, vorlane::bench::BareConnection::kKeptAlive);
  };
  constexpr int kTurn = 5;
  // The connections are made before the count starts.
  bool right = !vorlane::WebRequest(ad).empty() && !bareFetch().empty();
  std::vector<double> programTurns;
  std::vector<double> bareTurns;
  for (auto _ : state) {
    double start = vorlane::bench::ThreadCpuSeconds();
    for (int i = 0; i < kTurn; ++i) right = !vorlane::WebRequest(ad).empty() && right;
    programTurns.push_back((vorlane::bench::ThreadCpuSeconds() - start) / kTurn * 1e6);
    start = vorlane::bench::ThreadCpuSeconds();
    for (int i = 0; i < kTurn; ++i) right = !bareFetch().empty() && right;
    bareTurns.push_back((vorlane::bench::ThreadCpuSeconds() - start) / kTurn * 1e6);
  }
  if (!right) return state.SkipWithError("pages not fetched");
  figures.programCpuUs = Median(programTurns);
  figures.bareCpuUs = Median(bareTurns);
  state.counters["program_us"] = figures.programCpuUs.value_or(0);
  state.counters["bare_kept_alive_us"] = figures.bareCpuUs.value_or(0);
  state.counters["connections"] = double(site.ConnectionCount());
}
BENCHMARK(BM_HttpsRequestCpu)->Iterations(200)->Unit(benchmark::kMillisecond);

// Runs last: the goals, each beside its baseline.
void BM_Summary(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(figures);
  using vorlane::bench::AtMost;
  using vorlane::bench::RatioAtMost;
  using vorlane::bench::ReportGoal;
  const auto orNone = [](const std::optional<double>& value, const char* format) {
    return value ? Printed(format, *value) : std::string("no figure");
  };
  if (figures.listingRan) {
    ReportGoal(
        AtMost("BM_FarListingPages round trips per advertisement (median)", figures.programGap,
               "round trips", 1.1,
               "BM_FarBareFetches kept alive " + orNone(figures.bareGap, "%.2f round trips")));
    ReportGoal(AtMost("BM_FarListingPages connections per request", figures.connectionsPerRequest,
                      "connections", 0.05,
                      "BM_FarBareFetches fresh " +
                          orNone(figures.bareFreshConnectionsPerRequest, "%.2f connections")));
  }
  if (figures.firstRowsRan) {
    ReportGoal(AtMost("BM_FarFirstRows time to 120 rows", figures.firstRowsOverFloor,
                      "times the schedule's floor", 1.15, figures.firstRowsDetail));
  }
  if (figures.cpuRan) {
    ReportGoal(RatioAtMost("BM_HttpsRequestCpu", figures.programCpuUs,
                           "bare libcurl https request on a kept-alive connection",
                           figures.bareCpuUs, "us thread CPU per request", 1.5));
  }
}
BENCHMARK(BM_Summary)->Iterations(1)->Repetitions(1);

}  // namespace

int main(int argc, char** argv) {
  vorlane::HttpGlobalInit();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
