// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "testsupport/temporary_folder.h"

namespace vorlane::test {

// A real HTTP proxy for tests: Debian's tinyproxy, run in the foreground as a child process on a
// free port of 127.0.0.1, with its configuration and log in a temporary folder of its own. It
// forwards plain requests and tunnels CONNECT to any port, and logs each request line.
class TestProxyProcess {
 public:
  TestProxyProcess() = default;
  ~TestProxyProcess();  // stops the proxy; then its folder goes
  TestProxyProcess(const TestProxyProcess&) = delete;
  TestProxyProcess& operator=(const TestProxyProcess&) = delete;

  // False when tinyproxy is missing or does not come up.
  bool Start();
  void Stop();

  int Port() const { return port_; }
  std::string Address() const;  // "127.0.0.1:<port>"
  std::string Log() const;      // the log so far, one line per event

 private:
  bool StartOnce();
  bool WaitUntilListening();

  std::optional<TemporaryFolder> folder_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace vorlane::test
