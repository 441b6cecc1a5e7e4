// SPDX-License-Identifier: MIT
// Memory of the workers, with the wait shortened to nothing; the sites run in child processes, so
// that only the workers' side counts.
// - A worker's resident memory after 10 listing pages against after 1,000 and 10,000.
// - The peak of one worker taking a 100 MiB listing page to its row, beside the page's size.
// - The peak of the whole process while three workers fetch endless bodies at once, beside 1 GiB.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "bench/goal_report.h"
#include "bench/site_process.h"
#include "encoding/code_page.h"
#include "harvest/harvest_listing_page.h"
#include "harvest/harvest_worker.h"
#include "harvest/worker_control.h"
#include "testsupport/advertisement_pages.h"
#include "testsupport/contact_block.h"
#include "testsupport/listing_pages.h"
#include "testsupport/test_http_server.h"
#include "web/http_lifecycle.h"
#include "web/internal/http_settings.h"

namespace {

constexpr std::string_view kListingTarget = "/bj/ershouche/?domain=bj&url=ershouche&d=&page=";

long StatusKilobytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field)) return std::stol(line.substr(field.size()));
  }
  return -1;
}

long ResidentKilobytes() { return StatusKilobytes("VmRSS:"); }
long PeakResidentKilobytes() { return StatusKilobytes("VmHWM:"); }

// The peak so far becomes the resident size now, so that a later peak belongs to what follows.
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Every listing page is `listing`; its one advertisement is "/ad/1.html".
void RouteListingAndAdvertisement(vorlane::test::TestHttpServer& server, std::string listing) {
  auto page = std::make_shared<const std::string>(std::move(listing));
  server.Route("/bj/ershouche/", [page](const vorlane::test::ReceivedRequest&) {
    vorlane::test::TestResponse response;
    response.body = *page;
    return response;
  });
  server.Route("/ad/1.html", [](const vorlane::test::ReceivedRequest&) {
    vorlane::test::TestResponse response;
    response.body =
        vorlane::test::AdvertisementPage(vorlane::test::ContactBlock("李先生", "13900001111"));
    return response;
  });
}

void ServeSmallSite(int readyFd, int holdFd) {
  vorlane::test::TestHttpServer server;
  if (!server.Start()) _exit(1);
  RouteListingAndAdvertisement(server, vorlane::test::ListingPage({{server.Url("/ad/1.html")}}));
  const int port = server.Port();
  if (write(readyFd, &port, sizeof port) != sizeof port) _exit(1);
  // Serve until the parent closes its end; forget the recorded requests as we go.
  pollfd hold{holdFd, POLLIN, 0};
  while (poll(&hold, 1, 500) == 0) server.ClearRequests();
  server.Stop();
  _exit(0);
}

// The small site in a child process for as long as this object lives.
class ForkedSite {
 public:
  ForkedSite() {
    int ready[2];
    int hold[2];
    if (pipe(ready) != 0 || pipe(hold) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(hold[1]);
      ServeSmallSite(ready[1], hold[0]);
    }
    close(ready[1]);
    close(hold[0]);
    holdFd_ = hold[1];
    if (pid_ > 0 && read(ready[0], &port_, sizeof port_) != sizeof port_) port_ = 0;
    close(ready[0]);
  }
  ~ForkedSite() {
    if (holdFd_ >= 0) close(holdFd_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  ForkedSite(const ForkedSite&) = delete;
  ForkedSite& operator=(const ForkedSite&) = delete;

  int Port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int holdFd_ = -1;
  int port_ = 0;
};

// Counts the rows, one per listing page, and notes the resident memory at the marks.
class MemoryProbe : public vorlane::RowHandOver {
 public:
  void AddRowAtTop(const vorlane::Text&, const vorlane::Text&, const vorlane::Text&) override {
    const long pages = ++pages_;
    if (pages == 10) after10_ = ResidentKilobytes();
    if (pages == 1000) after1000_ = ResidentKilobytes();
    if (pages == 10000) {
      after10000_ = ResidentKilobytes();
      std::lock_guard lock(mutex_);
      done_ = true;
      doneChanged_.notify_all();
    }
  }

  bool WaitUntilDone(std::chrono::seconds timeout) {
    std::unique_lock lock(mutex_);
    return doneChanged_.wait_for(lock, timeout, [this] { return done_; });
  }

  std::atomic<long> pages_{0};
  std::atomic<long> after10_{0};
  std::atomic<long> after1000_{0};
  std::atomic<long> after10000_{0};

 private:
  std::mutex mutex_;
  std::condition_variable doneChanged_;
  bool done_ = false;
};

void BM_WorkerResidentMemory(benchmark::State& state) {
  vorlane::HttpGlobalInit();
  ForkedSite site;
  if (site.Port() == 0) {
    state.SkipWithError("the site did not start");
    return;
  }
  const std::string baseUrl =
      "http://127.0.0.1:" + std::to_string(site.Port()) + std::string(kListingTarget);
  for (auto _ : state) {
    MemoryProbe probe;
    std::atomic<std::int32_t> pageCounter{1};
    const vorlane::HarvestContext context{
        pageCounter, probe, {baseUrl, std::chrono::milliseconds(0)}};
    vorlane::WorkerControl control;
    std::thread worker([&] { vorlane::HarvestWorker(1, control, context); });
    const bool done = probe.WaitUntilDone(std::chrono::seconds(600));
    control.RequestStop();
    worker.join();
    if (!done) {
      state.SkipWithError("10,000 pages did not come through");
      return;
    }
    state.counters["rss_kb_after_10_pages"] = static_cast<double>(probe.after10_);
    state.counters["rss_kb_after_1000_pages"] = static_cast<double>(probe.after1000_);
    state.counters["rss_kb_after_10000_pages"] = static_cast<double>(probe.after10000_);
    state.counters["growth_kb_10_to_10000"] =
        static_cast<double>(probe.after10000_ - probe.after10_);
  }
}
BENCHMARK(BM_WorkerResidentMemory)->Iterations(1)->Unit(benchmark::kSecond);

constexpr std::size_t kMebibyte = std::size_t{1} << 20;

// Lines of an ordinary page, without links. ASCII ones are the worst case for the search's wide
// copy (twice their size); Chinese ones shrink by a third on the way to GBK.
constexpr std::string_view kAsciiLine =
    "<li class=\"item\"><p>1.6L automatic, one owner, no accident, serviced on time</p></li>\n";
constexpr std::string_view kChineseLine =
    "<p>车况良好，无事故，定期保养，手续齐全，可按揭，欢迎看车。</p>\n";

std::string FillerLines(std::size_t size, std::string_view line = kAsciiLine) {
  std::string filler;
  filler.reserve(size + line.size());
  while (filler.size() < size) filler += line;
  filler.resize(size);
  return filler;
}

// Adds the routes of a site whose every listing page is `listingBytes` long and links one
// advertisement at its start (a cut page keeps it).
vorlane::bench::SiteProcess::AddRoutes BigListingSite(std::size_t listingBytes,
                                                      std::string_view line = kAsciiLine) {
  return [listingBytes, line](vorlane::test::TestHttpServer& server) {
    const std::string link = "<a href=\"" + server.Url("/ad/1.html") + "?type=d&pos=0\">car</a>\n";
    RouteListingAndAdvertisement(server, link + FillerLines(listingBytes - link.size(), line));
  };
}

// Stops the worker at its first row.
class FirstRowStops : public vorlane::RowHandOver {
 public:
  explicit FirstRowStops(vorlane::WorkerControl& control) : control_(control) {}
  void AddRowAtTop(const vorlane::Text&, const vorlane::Text&,
                   const vorlane::Text& phone) override {
    rows_ += 1;
    filled_ = !phone.empty();
    control_.RequestStop();
  }
  std::atomic<int> rows_{0};
  std::atomic<bool> filled_{false};

 private:
  vorlane::WorkerControl& control_;
};

// One worker fetches a 100 MiB listing page, searches it and takes its one advertisement to a
// row. Arg 0: with the program's body cap, which cuts the page; arg 1: with the cap raised so
// that the page is held whole. The peak is the process's resident peak above where it stood.
void BM_OneWorkerHundredMebibytePage(benchmark::State& state) {
  constexpr std::size_t kPage = 100 * kMebibyte;
  vorlane::HttpGlobalInit();
  vorlane::bench::SiteProcess site;
  if (!site.Start(BigListingSite(kPage))) {
    state.SkipWithError("the site did not start");
    return;
  }
  const bool wholePage = state.range(0) == 1;
  vorlane::ScopedHttpSettings httpSettings;
  if (wholePage) httpSettings.SetMaxBodyBytes(kPage);
  const std::size_t held = std::min(kPage, wholePage ? kPage : vorlane::kHttpMaxBodyBytes);
  const std::string baseUrl = site.Origin() + std::string(kListingTarget);
  for (auto _ : state) {
    vorlane::WorkerControl control;
    FirstRowStops rows(control);
    std::atomic<std::int32_t> pageCounter{1};
    const vorlane::HarvestContext context{
        pageCounter, rows, {baseUrl, std::chrono::milliseconds(0)}};
    ResetPeakResident();
    const long before = ResidentKilobytes();
    std::thread worker([&] { vorlane::HarvestWorker(1, control, context); });
    worker.join();
    const double peakMib = double(PeakResidentKilobytes() - before) / 1024.0;
    if (rows.rows_ != 1 || !rows.filled_) state.SkipWithError("the advertisement's row is missing");
    state.counters["page_mib"] = double(kPage) / double(kMebibyte);
    state.counters["held_body_mib"] = double(held) / double(kMebibyte);
    state.counters["peak_above_start_mib"] = peakMib;
    state.counters["peak_over_page"] = peakMib * double(kMebibyte) / double(kPage);
    state.counters["peak_over_held_body"] = peakMib * double(kMebibyte) / double(held);
  }
}
BENCHMARK(BM_OneWorkerHundredMebibytePage)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The road before the search on its own: a 100 MiB page fetched and converted to GBK, with the
// cap raised to hold it whole; arg 0: ASCII lines, arg 1: Chinese lines.
void BM_FetchAndConvertHundredMebibytePage(benchmark::State& state) {
  constexpr std::size_t kPage = 100 * kMebibyte;
  vorlane::HttpGlobalInit();
  vorlane::bench::SiteProcess site;
  if (!site.Start(BigListingSite(kPage, state.range(0) == 0 ? kAsciiLine : kChineseLine))) {
    state.SkipWithError("the site did not start");
    return;
  }
  vorlane::ScopedHttpSettings httpSettings;
  httpSettings.SetMaxBodyBytes(kPage);
  const std::string url = site.Origin() + std::string(kListingTarget) + "0";
  for (auto _ : state) {
    ResetPeakResident();
    const long before = ResidentKilobytes();
    std::size_t gbkBytes = 0;
    {
      const vorlane::Text gbk = vorlane::Utf8ToAnsi(vorlane::FetchText(url));
      gbkBytes = gbk.size();
      state.counters["gbk_resident_mib"] = double(ResidentKilobytes() - before) / 1024.0;
    }
    const double peakMib = double(PeakResidentKilobytes() - before) / 1024.0;
    if (gbkBytes == 0) state.SkipWithError("the page did not come");
    state.counters["page_mib"] = double(kPage) / double(kMebibyte);
    state.counters["gbk_mib"] = double(gbkBytes) / double(kMebibyte);
    state.counters["peak_above_start_mib"] = peakMib;
    state.counters["peak_over_page"] = peakMib * double(kMebibyte) / double(kPage);
  }
}
BENCHMARK(BM_FetchAndConvertHundredMebibytePage)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// A listing page that never ends: a head without a length, then lines until the client leaves.
void ServeEndlessBody(const vorlane::test::ReceivedRequest&, vorlane::test::RawConnection& client) {
  const std::string chunk = FillerLines(64 * 1024);
  if (!client.Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n")) {
    return;
  }
  while (client.Send(chunk)) {
  }
}

constexpr int kEndlessBodyWorkers = 3;
constexpr double kProcessPeakGoalMib = 1024;

// The process's peak beside the bodies the workers hold at most, all at the cap; a run where no
// worker got through a page measured nothing.
void ReportProcessPeakGoal(const benchmark::State& state, std::optional<double> peakMib) {
  const double capMib = double(vorlane::kHttpMaxBodyBytes) / double(kMebibyte);
  vorlane::bench::ReportGoal(vorlane::bench::AtMost(
      "BM_ThreeWorkersEndlessBodies/" + std::to_string(state.range(0)), peakMib, "MiB process peak",
      kProcessPeakGoalMib,
      vorlane::bench::Printed("%d bodies held at the cap: %.0f MiB", kEndlessBodyWorkers,
                              kEndlessBodyWorkers * capMib)));
}

// Three workers on endless listing pages at once for a while; the whole process's resident peak,
// beside the 1 GiB it must stay under and the body cap that bounds it.
void BM_ThreeWorkersEndlessBodies(benchmark::State& state) {
  vorlane::HttpGlobalInit();
  vorlane::bench::SiteProcess site;
  if (!site.Start([](vorlane::test::TestHttpServer& server) {
        server.RawRoute("/bj/ershouche/", ServeEndlessBody);
      })) {
    state.SkipWithError("the site did not start");
    ReportProcessPeakGoal(state, std::nullopt);
    return;
  }
  const std::string baseUrl = site.Origin() + std::string(kListingTarget);
  for (auto _ : state) {
    MemoryProbe noRows;
    std::atomic<std::int32_t> pageCounter{kEndlessBodyWorkers};
    const vorlane::HarvestContext context{
        pageCounter, noRows, {baseUrl, std::chrono::milliseconds(0)}};
    std::vector<std::unique_ptr<vorlane::WorkerControl>> controls;
    std::vector<std::thread> workers;
    ResetPeakResident();
    for (int number = 1; number <= kEndlessBodyWorkers; ++number) {
      controls.push_back(std::make_unique<vorlane::WorkerControl>());
      workers.emplace_back([&context, &control = *controls.back(), number] {
        vorlane::HarvestWorker(number, control, context);
      });
    }
    std::this_thread::sleep_for(std::chrono::seconds(state.range(0)));
    for (auto& control : controls) control->RequestStop();
    for (std::thread& worker : workers) worker.join();
    const long pages = pageCounter.load() - kEndlessBodyWorkers;
    const double peakMib = double(PeakResidentKilobytes()) / 1024.0;
    state.counters["listing_pages_done"] = double(pages);
    state.counters["body_cap_mib"] = double(vorlane::kHttpMaxBodyBytes) / double(kMebibyte);
    state.counters["process_peak_mib"] = peakMib;
    state.counters["goal_mib"] = kProcessPeakGoalMib;
    ReportProcessPeakGoal(state, pages > 0 ? std::optional(peakMib) : std::nullopt);
  }
}
BENCHMARK(BM_ThreeWorkersEndlessBodies)
    ->Arg(30)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
