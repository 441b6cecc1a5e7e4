// SPDX-License-Identifier: MIT
#include "testsupport/test_proxy_process.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "testsupport/child_process.h"
#include "testsupport/loopback_port.h"
#include "testsupport/test_tls_identity.h"

namespace vorlane::test {

namespace {

// The proxy binary is run from this fixed path, and Start gives up when it is not executable
// there.
constexpr const char* kTinyproxy = "/usr/bin/tinyproxy";

// Opens a throwaway TCP connection to the port and closes it at once; success means something is
// accepting there.
bool CanConnect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const sockaddr_in address = LoopbackAddress(port);
  const bool connected =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

// The proxy listens and accepts only on loopback, and LogLevel Connect makes the log that Log()
// returns record each request line.
std::string Configuration(int port, const std::string& logFile) {
  // No ConnectPort line: CONNECT is allowed to every port, as the local TLS servers need.
  return "Port " + std::to_string(port) +
         "\n"
         "Listen 127.0.0.1\n"
         "Timeout 60\n"
         "MaxClients 50\n"
         "Allow 127.0.0.1\n"
         "LogLevel Connect\n"
         "LogFile \"" +
         logFile + "\"\n";
}

}  // namespace

TestProxyProcess::~TestProxyProcess() { Stop(); }

// When the proxy is already running this returns true and does nothing. The folder is made again
// only when it is absent or was not created, so a restart reuses it. There are five attempts, and
// each one picks a fresh port.
bool TestProxyProcess::Start() {
  if (pid_ > 0) return true;
  if (access(kTinyproxy, X_OK) != 0) return false;
  if (!folder_ || !folder_->Created()) folder_.emplace("vorlane-proxy");
  if (!folder_->Created()) return false;
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (StartOnce()) return true;
  }
  return false;
}

bool TestProxyProcess::StartOnce() {
  port_ = FreeLoopbackPort();
  const std::string configFile = folder_->File("tinyproxy.conf");
  if (port_ == 0 ||
      !WriteTextFile(configFile, Configuration(port_, folder_->File("tinyproxy.log")))) {
    return false;
  }
  // -d keeps tinyproxy in the foreground, so pid_ is the proxy itself and Stop can signal and reap
  // it.
  pid_ = SpawnChild({kTinyproxy, "-d", "-c", configFile}, ChildOutput::kDiscard);
  if (pid_ < 0) return false;
  if (WaitUntilListening()) return true;
  // A child that is still running after the wait is killed and reaped before the next attempt.
  Stop();
  return false;
}

// Polls every 20 ms for up to 250 rounds, about five seconds. A child that has already exited is
// reaped here and pid_ is cleared, so the later Stop has nothing to kill.
bool TestProxyProcess::WaitUntilListening() {
  for (int i = 0; i < 250; ++i) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    if (CanConnect(port_)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The blocking waitpid reaps the child so no zombie remains; setting pid_ to -1 makes later calls
// do nothing.
void TestProxyProcess::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

std::string TestProxyProcess::Address() const { return "127.0.0.1:" + std::to_string(port_); }

// Empty before Start has made the folder, and empty while the log file does not exist.
std::string TestProxyProcess::Log() const {
  if (!folder_) return {};
  std::ifstream file(folder_->File("tinyproxy.log"), std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace vorlane::test
