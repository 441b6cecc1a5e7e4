// SPDX-License-Identifier: MIT
// The bundled demo site: listing pages of second-hand cars and advertisements with made-up
// sellers, served on 127.0.0.1 until the process is interrupted or terminated.
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "testsupport/test_http_server.h"
#include "tools/demo_site/demo_pages.h"
#include "tools/demo_site/demo_routes.h"

namespace {

constexpr int kDefaultPort = 18931;

bool ParsePort(std::string_view text, int& port) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 65535) {
    return false;
  }
  port = value;
  return true;
}

// "--port N" or "--port=N"; false on anything else.
bool ParseArguments(int argc, char** argv, int& port) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--port" && i + 1 < argc) {
      if (!ParsePort(argv[++i], port)) return false;
    } else if (argument.starts_with("--port=")) {
      if (!ParsePort(argument.substr(7), port)) return false;
    } else {
      return false;
    }
  }
  return true;
}

// Blocks SIGINT and SIGTERM in every thread, so that only sigwait sees them.
sigset_t BlockEndSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

}  // namespace

int main(int argc, char** argv) {
  int port = kDefaultPort;
  if (!ParseArguments(argc, argv, port)) {
    std::fprintf(stderr, "usage: %s [--port N]\n", argv[0]);
    return 2;
  }
  const sigset_t endSignals = BlockEndSignals();
  vorlane::test::TestServerOptions options;
  options.port = port;
  vorlane::test::TestHttpServer server(options);
  vorlane::demo::AddDemoRoutes(server, "127.0.0.1:" + std::to_string(port));
  if (!server.Start()) {
    std::fprintf(stderr, "demo site: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  const std::string firstListing =
      server.Origin() + std::string(vorlane::demo::kListingTargetPrefix) + "0";
  std::printf("demo site: serving %s\n", firstListing.c_str());
  std::fflush(stdout);
  int received = 0;
  sigwait(&endSignals, &received);
  server.Stop();
  return 0;
}
