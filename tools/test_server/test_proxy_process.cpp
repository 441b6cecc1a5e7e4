// SPDX-License-Identifier: MIT
#include "test_proxy_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "loopback_port.h"
#include "test_tls_identity.h"

// Passed to posix_spawn so that tinyproxy inherits this process's environment.
extern char** environ;

namespace vorlane::test {

namespace {

// Start checks that this path is executable before doing anything else.
constexpr const char* kTinyproxy = "/usr/bin/tinyproxy";

sockaddr_in LoopbackAddress(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port and address are stored in network byte order.
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

bool CanConnect(int port) {
  // Uses a fresh socket for each probe and closes it whether or not the connection succeeds.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const sockaddr_in address = LoopbackAddress(port);
  const bool connected =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

// Uses TMPDIR when it is set and non-empty, and /tmp otherwise. mkdtemp rewrites the XXXXXX in
// place, so it needs a writable, null-terminated copy. An empty string means failure.
std::string MakeTemporaryFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vorlane-proxy-XXXXXX";
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back('\0');
  return mkdtemp(path.data()) != nullptr ? std::string(path.data()) : std::string();
}

// Listen and Allow keep the proxy on loopback. The log goes into the temporary folder, where Log
// reads it.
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

// Stops the proxy first, then removes the folder and ignores any error while doing so.
TestProxyProcess::~TestProxyProcess() {
  Stop();
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

// Does nothing if the proxy is already running. The folder is kept across restarts, and a failed
// attempt is retried up to five times, because the free port can be taken before tinyproxy binds
// it.
bool TestProxyProcess::Start() {
  if (pid_ > 0) return true;
  if (access(kTinyproxy, X_OK) != 0) return false;
  if (folder_.empty()) folder_ = MakeTemporaryFolder();
  if (folder_.empty()) return false;
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (StartOnce()) return true;
  }
  return false;
}

// Each attempt picks a new port and rewrites the configuration to match.
bool TestProxyProcess::StartOnce() {
  port_ = FreeLoopbackPort();
  const std::string configFile = folder_ + "/tinyproxy.conf";
  if (port_ == 0 || !WriteTextFile(configFile, Configuration(port_, folder_ + "/tinyproxy.log"))) {
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The proxy's output is discarded; its log file records connections instead.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // posix_spawn takes non-const char pointers, so the arguments live in local strings that outlast
  // the call.
  std::string program = kTinyproxy, foreground = "-d", config = "-c";
  char* const arguments[] = {program.data(), foreground.data(), config.data(),
                             const_cast<char*>(configFile.c_str()), nullptr};
  const int spawned = posix_spawn(&pid_, kTinyproxy, &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  // Resets pid_ so that Stop and Start see no process.
  if (spawned != 0) {
    pid_ = -1;
    return false;
  }
  if (WaitUntilListening()) return true;
  // Kills and reaps a proxy that did not accept connections in time.
  Stop();
  return false;
}

bool TestProxyProcess::WaitUntilListening() {
  // Tries up to 250 times at 20 ms intervals, about five seconds. If the child has exited, waitpid
  // reaps it and the loop gives up at once.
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

void TestProxyProcess::Stop() {
  // Does nothing when no process is running. Otherwise it signals the proxy and waits for it, so
  // no zombie is left behind.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

// Reports the port of the last attempt, whether or not that attempt succeeded.
std::string TestProxyProcess::Address() const { return "127.0.0.1:" + std::to_string(port_); }

std::string TestProxyProcess::Log() const {
  // A log that does not exist yet reads as an empty string.
  std::ifstream file(folder_ + "/tinyproxy.log", std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace vorlane::test
