// SPDX-License-Identifier: MIT
#include "testsupport/test_silent_listener.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "testsupport/loopback_port.h"

namespace vorlane::test {

struct TestSilentListener::Impl {
  int listenFd = -1;
  int wakeFd = -1;
  int port = 0;
  std::thread acceptThread;
  mutable std::mutex mutex;
  mutable std::condition_variable accepted;
  std::vector<int> connections;  // guarded by mutex

  void AcceptLoop() {
    for (;;) {
      pollfd fds[] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) return;
      const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard lock(mutex);
      connections.push_back(fd);
      accepted.notify_all();
    }
  }
};

TestSilentListener::TestSilentListener() : impl_(std::make_unique<Impl>()) {}

TestSilentListener::~TestSilentListener() { Stop(); }

bool TestSilentListener::Start() {
  impl_->listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  impl_->wakeFd = eventfd(0, EFD_CLOEXEC);
  if (impl_->listenFd < 0 || impl_->wakeFd < 0) return false;
  sockaddr_in address = LoopbackAddress(0);
  socklen_t length = sizeof address;
  if (bind(impl_->listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(impl_->listenFd, 16) != 0 ||
      getsockname(impl_->listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return false;
  }
  impl_->port = ntohs(address.sin_port);
  impl_->acceptThread = std::thread([impl = impl_.get()] { impl->AcceptLoop(); });
  return true;
}

void TestSilentListener::Stop() {
  if (impl_->wakeFd >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(impl_->wakeFd, &one, sizeof one);
  }
  if (impl_->acceptThread.joinable()) impl_->acceptThread.join();
  std::lock_guard lock(impl_->mutex);
  for (const int fd : impl_->connections) close(fd);
  impl_->connections.clear();
  for (int* fd : {&impl_->listenFd, &impl_->wakeFd}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

int TestSilentListener::Port() const { return impl_->port; }

bool TestSilentListener::WaitForConnections(std::size_t count,
                                            std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->accepted.wait_for(lock, timeout,
                                  [&] { return impl_->connections.size() >= count; });
}

}  // namespace vorlane::test
