// SPDX-License-Identifier: MIT
// FetchText of a 60 KB page from a server on 127.0.0.1, in requests per second on one thread and
// on three, beside a bare libcurl loop that makes a new easy handle and a new connection for
// every request (goal: FetchText within 1.2 times the bare loop's time per request; FetchText
// keeps its thread's connection, so it only gains on the loop; web_far_bench holds it to a bare
// kept-alive fetch). Then a
// host given by name beside the numeric one (goal: within 1.2 times), and the same for the bare
// loop, which resolves the name afresh for every request.
//
// Each iteration makes one request of each side, one after the other, so that load from other
// programs on the machine falls on both alike; the ratio is the time per request of the first
// side over the second's. libcurl answers "localhost" itself without asking the resolver, so the
// named host is this machine's own name when the resolver maps it to 127.0.0.1 (it is in
// /etc/hosts on most systems), and "localhost" only when it does not.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/goal_report.h"
#include "harvest/harvest_listing_page.h"
#include "testsupport/listing_pages.h"
#include "testsupport/test_http_routes.h"
#include "testsupport/test_http_server.h"
#include "web/http_lifecycle.h"
#include "web/internal/curl_handles.h"

namespace {

// A listing page cut to 60 KiB.
const std::string& Page() {
  static const std::string page = [] {
    std::vector<vorlane::test::ListingLink> links;
    for (int i = 0; i < 1000; ++i) {  // some 80 bytes a link
      links.push_back({"/ad/" + std::to_string(i) + ".html", "二手车 大众朗逸 1.6L 自动"});
    }
    return vorlane::test::ListingPage(links).substr(0, 60 * 1024);
  }();
  return page;
}

vorlane::test::TestHttpServer& Server() {
  static vorlane::test::TestHttpServer server;
  return server;
}

std::string PageUrl(const std::string& host) {
  return "http://" + host + ":" + std::to_string(Server().Port()) + "/page";
}

bool ResolvesToLoopback(const std::string& name) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) return false;
  const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  const bool loopback = address->sin_addr.s_addr == htonl(INADDR_LOOPBACK);
  freeaddrinfo(found);
  return loopback;
}

// A name that goes through the system's resolver and leads to the local server.
std::string NamedHost() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) == 0 && name[0] != '\0' &&
      std::string(name) != "localhost" && ResolvesToLoopback(name)) {
    return name;
  }
  return "localhost";
}

std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

// The baseline: what a plain libcurl program does for one page with a fresh connection.
std::size_t BareCurlFetch(const std::string& url) {
  std::string body;
  const vorlane::CurlEasy owner(curl_easy_init());
  CURL* easy = owner.get();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_perform(easy);
  return body.size();
}

std::size_t FetchTextSize(const std::string& url) { return vorlane::FetchText(url).size(); }

using Fetch = std::function<std::size_t(const std::string&)>;

struct Side {
  Fetch fetch;
  std::string url;
};

// Seconds taken by one fetch, or a negative value when the page did not come whole.
double TimedFetch(const Side& side) {
  const auto start = std::chrono::steady_clock::now();
  const std::size_t size = side.fetch(side.url);
  const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
  return size == Page().size() ? taken.count() : -1.0;
}

// Requests per second of each side (the sum over threads) and the ratio of their times per
// request (the mean over threads).
void BM_SideBySide(benchmark::State& state, const Side& measured, const Side& baseline) {
  double measuredSeconds = 0;
  double baselineSeconds = 0;
  bool measuredFirst = true;
  for (auto _ : state) {
    // Taking turns at going first, so that neither side always follows the other.
    const double baselineBefore = measuredFirst ? 0.0 : TimedFetch(baseline);
    const double first = TimedFetch(measured);
    const double second = measuredFirst ? TimedFetch(baseline) : baselineBefore;
    measuredFirst = !measuredFirst;
    if (first < 0 || second < 0) {
      state.SkipWithError("page not fetched");
      break;
    }
    measuredSeconds += first;
    baselineSeconds += second;
  }
  const auto requests = static_cast<double>(state.iterations());
  if (measuredSeconds <= 0 || baselineSeconds <= 0) return;
  state.counters["measured_per_s"] = requests / measuredSeconds;
  state.counters["baseline_per_s"] = requests / baselineSeconds;
  state.counters["ratio"] =
      benchmark::Counter(measuredSeconds / baselineSeconds, benchmark::Counter::kAvgThreads);
}

// The first requests of a process pay for growing its heaps and the server's threads.
void WarmUp(const std::string& namedHost) {
  for (int i = 0; i < 200; ++i) {
    FetchTextSize(PageUrl("127.0.0.1"));
    FetchTextSize(PageUrl(namedHost));
    BareCurlFetch(PageUrl("127.0.0.1"));
  }
}

constexpr double kGoalTimesBaseline = 1.2;

double Counter(const benchmark::BenchmarkReporter::Run& run, const char* name) {
  const auto found = run.counters.find(name);
  return found == run.counters.end() ? 0.0 : found->second.value;
}

// Prints the usual table, then the median of each comparison, then the goal of each comparison
// that has one: its time per request at most kGoalTimesBaseline times its baseline's. A comparison
// with a failed repetition has no figure, and misses its goal.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  // The comparisons that have a goal, by name, with what their baseline is.
  explicit SummaryReporter(std::map<std::string, std::string> baselines)
      : baselines_(std::move(baselines)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) Note(run);
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintSummary() const {
    std::printf("\nrequests per second, medians of the repetitions:\n");
    for (const auto& line : summary_) std::printf("%s\n", line.c_str());
    for (const auto& [benchmark, goal] : goals_) {
      vorlane::bench::GoalRow row{.benchmark = benchmark,
                                  .figure = "no figure",
                                  .baseline = goal.baseline + ": no figure",
                                  .goal = vorlane::bench::Printed(
                                      "<= %.2fx baseline time per request", kGoalTimesBaseline)};
      if (goal.median && !goal.failed) {
        const double ratio = Counter(*goal.median, "ratio");
        row.figure = vorlane::bench::Printed("%.2fx (%.0f requests/s)", ratio,
                                             Counter(*goal.median, "measured_per_s"));
        row.baseline = vorlane::bench::Printed("%s %.0f requests/s", goal.baseline.c_str(),
                                               Counter(*goal.median, "baseline_per_s"));
        row.met = ratio > 0 && ratio <= kGoalTimesBaseline;
      }
      vorlane::bench::ReportGoal(row);
    }
  }

 private:
  struct Goal {
    std::string baseline;
    std::optional<Run> median;
    bool failed = false;
  };

  void Note(const Run& run) {
    const std::string& name = run.run_name.function_name;
    const std::string benchmark = name + " " + run.run_name.threads;
    const auto baseline = baselines_.find(name);
    if (baseline != baselines_.end()) {
      Goal& goal = goals_[benchmark];
      goal.baseline = baseline->second;
      // Benchmark reports a failed repetition without its counters (the field that flags it has
      // another name in each Benchmark release): a repetition without a figure failed.
      const bool repetition = run.run_type == Run::RT_Iteration;
      goal.failed = goal.failed || (repetition && !run.counters.count("measured_per_s"));
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") goal.median = run;
    }
    if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") return;
    char line[256];
    std::snprintf(line, sizeof line, "%-44s %8.0f/s beside %8.0f/s  ratio %.2f%s",
                  benchmark.c_str(), Counter(run, "measured_per_s"), Counter(run, "baseline_per_s"),
                  Counter(run, "ratio"),
                  baseline == baselines_.end() ? " (no shared name cache)" : "");
    summary_.emplace_back(line);
  }

  std::map<std::string, std::string> baselines_;
  std::map<std::string, Goal> goals_;
  std::vector<std::string> summary_;
};

}  // namespace

int main(int argc, char** argv) {
  vorlane::HttpGlobalInit();
  Server().Route("/page", vorlane::test::routes::Body(Page()));
  if (!Server().Start()) {
    std::fprintf(stderr, "the local server did not start\n");
    return 1;
  }
  const std::string named = NamedHost();
  const std::string numericUrl = PageUrl("127.0.0.1");
  const std::string namedUrl = PageUrl(named);
  const struct {
    std::string name;
    Side measured;
    Side baseline;
    std::string goalBaseline;  // what the goal holds the figure against; none when empty
  } comparisons[] = {
      {"FetchText_vs_BareCurl/127.0.0.1",
       {FetchTextSize, numericUrl},
       {BareCurlFetch, numericUrl},
       "the bare libcurl loop"},
      {"FetchText_vs_BareCurl/" + named,
       {FetchTextSize, namedUrl},
       {BareCurlFetch, namedUrl},
       "the bare libcurl loop"},
      {"FetchText_" + named + "_vs_127.0.0.1",
       {FetchTextSize, namedUrl},
       {FetchTextSize, numericUrl},
       "FetchText of 127.0.0.1"},
      {"BareCurl_" + named + "_vs_127.0.0.1",
       {BareCurlFetch, namedUrl},
       {BareCurlFetch, numericUrl},
       ""},
  };
  std::map<std::string, std::string> goalBaselines;
  for (const auto& comparison : comparisons) {
    if (!comparison.goalBaseline.empty()) {
      goalBaselines[comparison.name] = comparison.goalBaseline;
    }
    for (const int threads : {1, 3}) {
      benchmark::RegisterBenchmark(comparison.name.c_str(), BM_SideBySide, comparison.measured,
                                   comparison.baseline)
          ->Threads(threads)
          ->UseRealTime()
          ->MinTime(1.0)
          ->Repetitions(3)
          ->ReportAggregatesOnly(true);
    }
  }
  WarmUp(named);
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter(std::move(goalBaselines));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary();
  benchmark::Shutdown();
  Server().Stop();
  return 0;
}
