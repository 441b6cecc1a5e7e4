// SPDX-License-Identifier: MIT
// A worker's resident memory after 10 listing pages against after 1,000 and 10,000, with the wait
// shortened to nothing. The site runs in a child process, so that only the worker's side counts.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "harvest/harvest_worker.h"
#include "harvest/worker_control.h"
#include "tools/test_server/test_http_server.h"
#include "web/http_lifecycle.h"

namespace {

constexpr std::string_view kListingTarget = "/bj/ershouche/?domain=bj&url=ershouche&d=&page=";

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

void ServeSmallSite(int readyFd, int holdFd) {
  vorlane::test::TestHttpServer server;
  if (!server.Start()) _exit(1);
  const std::string listing =
      "<html><body><a href=\"" + server.Url("/ad/1.html") + "?type=d&pos=0\">车</a></body></html>";
  server.Route("/bj/ershouche/", [listing](const vorlane::test::ReceivedRequest&) {
    vorlane::test::TestResponse response;
    response.body = listing;
    return response;
  });
  server.Route("/ad/1.html", [](const vorlane::test::ReceivedRequest&) {
    vorlane::test::TestResponse response;
    response.body =
        "<p><span>联系人：</span>李先生<span></span></p>\n<p><span>电话：</span><span>"
        "13900001111</span></p>";
    return response;
  });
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

}  // namespace
