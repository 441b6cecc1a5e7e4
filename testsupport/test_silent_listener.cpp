// SPDX-License-Identifier: MIT
#include "testsupport/test_silent_listener.h"

#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "testsupport/loopback_port.h"

namespace vorlane::test {

struct TestSilentListener::Impl {
  LoopbackListener listener;
  std::thread acceptThread;
  mutable std::mutex mutex;
  mutable std::condition_variable accepted;
  std::vector<int> connections;  // guarded by mutex

  // Every accepted descriptor is kept and nothing is read or written on it. WaitForConnections
  // waiters are notified after each accept.
  void AcceptLoop() {
    for (int fd; (fd = listener.Accept()) >= 0;) {
      std::lock_guard lock(mutex);
      connections.push_back(fd);
      accepted.notify_all();
    }
  }
};

TestSilentListener::TestSilentListener() : impl_(std::make_unique<Impl>()) {}

TestSilentListener::~TestSilentListener() { Stop(); }

bool TestSilentListener::Start() {
  if (!impl_->listener.Open()) return false;
  impl_->acceptThread = std::thread([impl = impl_.get()] { impl->AcceptLoop(); });
  return true;
}

// The accept thread is woken and joined before the descriptors are closed, so no accept adds to
// the list while it is emptied. Closing them is when clients finally see their connections end.
void TestSilentListener::Stop() {
  impl_->listener.Wake();
  if (impl_->acceptThread.joinable()) impl_->acceptThread.join();
  impl_->listener.Close();
  std::lock_guard lock(impl_->mutex);
  for (const int fd : impl_->connections) close(fd);
  impl_->connections.clear();
}

int TestSilentListener::Port() const { return impl_->listener.Port(); }

// Counts every connection accepted so far. The predicate is checked before waiting, so a count
// that is already reached returns true at once.
bool TestSilentListener::WaitForConnections(std::size_t count,
                                            std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->accepted.wait_for(lock, timeout,
                                  [&] { return impl_->connections.size() >= count; });
}

}  // namespace vorlane::test
