// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "testsupport/test_http_server.h"

namespace vorlane::bench {

// The local test server run in a child process of its own, so that the CPU time a benchmark reads
// for its own process leaves the server's work out. Start it before the process has any other
// thread: the child is forked.
class SiteProcess {
 public:
  // Called in the child once the server listens; adds the site's routes.
  using AddRoutes = std::function<void(test::TestHttpServer& server)>;

  SiteProcess() = default;
  ~SiteProcess();  // ends the child and reaps it
  SiteProcess(const SiteProcess&) = delete;
  SiteProcess& operator=(const SiteProcess&) = delete;

  // False when the child or its server cannot be started.
  bool Start(const AddRoutes& addRoutes);

  // "http://127.0.0.1:<port>"; empty before a successful Start.
  const std::string& Origin() const { return origin_; }

 private:
  pid_t child_ = -1;
  int toChild_ = -1;  // closing it tells the child to end
  std::string origin_;
};

}  // namespace vorlane::bench
