// SPDX-License-Identifier: MIT
// FetchText of a 60 KB page from a server on 127.0.0.1, in requests per second on one thread and
// on three, beside a bare libcurl loop that makes a new easy handle and a new connection for
// every request too (goal: FetchText within 1.2 times the bare loop's time per request). Then a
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
#include <string>
#include <vector>

#include "harvest/harvest_listing_page.h"
#include "testsupport/test_http_routes.h"
#include "testsupport/test_http_server.h"
#include "web/http_lifecycle.h"
#include "web/internal/curl_handles.h"

namespace {

const std::string& Page() {
  static const std::string page = [] {
    std::string text = "<html><head><meta charset=\"utf-8\"></head><body>\n";
    for (int i = 0; text.size() < 60 * 1024; ++i) {
      text += "<li><a href=\"/ad/" + std::to_string(i) +
              ".html?type=d&pos=1\">二手车 大众朗逸 1.6L 自动</a> 北京 5.8万</li>\n";
    }
    return text.substr(0, 60 * 1024);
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

// Prints the usual table, then the median of each comparison.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      const auto value = [&](const char* name) {
        const auto found = run.counters.find(name);
        return found == run.counters.end() ? 0.0 : found->second.value;
      };
      const std::string& name = run.run_name.function_name;
      const bool bare = name.rfind("BareCurl_", 0) == 0;
      char line[256];
      std::snprintf(line, sizeof line, "%-44s %8.0f/s beside %8.0f/s  ratio %.2f %s",
                    (name + " " + run.run_name.threads).c_str(), value("measured_per_s"),
                    value("baseline_per_s"), value("ratio"),
                    bare ? "(no shared name cache)" : "(goal <= 1.2)");
      summary_.emplace_back(line);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintSummary() const {
    std::printf("\nrequests per second, medians of the repetitions:\n");
    for (const auto& line : summary_) std::printf("%s\n", line.c_str());
  }

 private:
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
  } comparisons[] = {
      {"FetchText_vs_BareCurl/127.0.0.1", {FetchTextSize, numericUrl}, {BareCurlFetch, numericUrl}},
      {"FetchText_vs_BareCurl/" + named, {FetchTextSize, namedUrl}, {BareCurlFetch, namedUrl}},
      {"FetchText_" + named + "_vs_127.0.0.1",
       {FetchTextSize, namedUrl},
       {FetchTextSize, numericUrl}},
      {"BareCurl_" + named + "_vs_127.0.0.1",
       {BareCurlFetch, namedUrl},
       {BareCurlFetch, numericUrl}},
  };
  for (const auto& comparison : comparisons) {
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
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary();
  benchmark::Shutdown();
  Server().Stop();
  return 0;
}
