// SPDX-License-Identifier: MIT
#include "testsupport/test_relay.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "testsupport/loopback_port.h"

namespace vorlane::test {

// Named, not anonymous: TestRelay::Impl holds these.
namespace relay_parts {

using Clock = std::chrono::steady_clock;

// One direction of a relayed connection: a reader takes bytes off one socket as they come and a
// writer hands each piece to the other socket once its delay is over. The end of the stream
// travels with the same delay.
class DelayedPipe {
 public:
  // `from` is read and `to` is written. `notBefore` is the earliest moment a piece's delay may
  // start counting; a default time point means there is no such floor.
  DelayedPipe(int from, int to, Clock::duration delay, Clock::time_point notBefore)
      : from_(from), to_(to), delay_(delay), notBefore_(notBefore) {}

  // The threads capture this, so the pipe must stay in place until Join; RelayedConnection's
  // destructor joins them.
  void Start() {
    reader_ = std::thread([this] { ReadLoop(); });
    writer_ = std::thread([this] { WriteLoop(); });
  }

  // Stop wakes only the writer. The reader is woken only by a shutdown of its socket, which the
  // owner does first.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
  }

  void Join() {
    if (reader_.joinable()) reader_.join();
    if (writer_.joinable()) writer_.join();
  }

  bool Finished() const { return finished_; }

 private:
  struct Piece {
    Clock::time_point due;
    std::string bytes;  // empty: the end of the stream
  };

  // Every recv result becomes a piece, with the end of the stream or an error queued as an empty
  // one, so the writer learns of the end after the same delay. Example: with a round trip of 100
  // ms and an accept at t, bytes read at t+10 are due at max(t+10, t+100)+50 = t+150.
  void ReadLoop() {
    char buffer[16384];
    for (;;) {
      const ssize_t received = recv(from_, buffer, sizeof buffer, 0);
      const Clock::time_point due = std::max(Clock::now(), notBefore_) + delay_;
      {
        std::lock_guard lock(mutex_);
        pieces_.push_back({due, received > 0 ? std::string(buffer, std::size_t(received)) : ""});
      }
      changed_.notify_all();
      if (received <= 0) return;
    }
  }

  // Waits for a piece, then waits until it is due; either wait ends early on Stop. The lock is
  // dropped before sending so the reader can keep queueing while a send blocks. Pieces go out in
  // order of arrival, since a later piece is never due earlier.
  void WriteLoop() {
    for (;;) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stopped_ || !pieces_.empty(); });
      if (stopped_) break;
      const Clock::time_point due = pieces_.front().due;
      if (changed_.wait_until(lock, due, [this] { return stopped_; })) break;
      Piece piece = std::move(pieces_.front());
      pieces_.pop_front();
      lock.unlock();
      if (piece.bytes.empty() || !SendAll(piece.bytes)) break;
    }
    // Whatever ended the loop, the peer sees the end of the stream and this direction counts as
    // finished.
    shutdown(to_, SHUT_WR);
    shutdown(from_, SHUT_RD);  // a reader still waiting ends too
    finished_ = true;
  }

  bool SendAll(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t sent = send(to_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(std::size_t(sent));
    }
    return true;
  }

  int from_;
  int to_;
  Clock::duration delay_;
  Clock::time_point notBefore_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Piece> pieces_;  // guarded by mutex_
  bool stopped_ = false;      // guarded by mutex_
  // Atomic because the accept thread reads it through Finished while the writer sets it.
  std::atomic<bool> finished_{false};
  std::thread reader_;
  std::thread writer_;
};

// A client's connection and the relay's own connection to the server.
struct RelayedConnection {
  // Only the client-to-server direction waits for the simulated handshake; replies start their
  // delay at once.
  RelayedConnection(int clientFd, int serverFd, Clock::duration halfTrip,
                    Clock::time_point handshakeDone)
      : client(clientFd),
        server(serverFd),
        inward(clientFd, serverFd, halfTrip, handshakeDone),
        outward(serverFd, clientFd, halfTrip, Clock::time_point()) {}

  // Shutting both sockets down first wakes readers blocked in recv; without that, Join would hang.
  // The descriptors are closed only after both pipes are joined, so no thread touches a closed or
  // reused one.
  ~RelayedConnection() {
    for (const int fd : {client, server}) shutdown(fd, SHUT_RDWR);
    inward.Stop();
    outward.Stop();
    inward.Join();
    outward.Join();
    close(client);
    close(server);
  }

  bool Finished() const { return inward.Finished() && outward.Finished(); }

  int client;
  int server;
  DelayedPipe inward;
  DelayedPipe outward;
};

// Each piece goes out when it is due, not when Nagle's algorithm lets it.
void SendAtOnce(int fd) {
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Returns -1 when no socket can be made or the server refuses; the socket is closed on failure.
int ConnectToLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const sockaddr_in address = LoopbackAddress(port);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace relay_parts

using relay_parts::Clock;
using relay_parts::RelayedConnection;

struct TestRelay::Impl {
  int targetPort = 0;
  Clock::duration roundTrip;
  LoopbackListener listener;
  std::atomic<std::uint64_t> connectionCount{0};
  std::thread acceptThread;
  std::list<RelayedConnection> connections;  // the accept thread's alone while it runs

  // Finished connections are dropped on each accept, so the list holds only live ones plus those
  // that ended since. std::list keeps each RelayedConnection in place, which its pipe threads
  // need. A client whose server cannot be reached is closed and not counted. Once Accept fails,
  // clearing the list tears down every connection.
  void AcceptLoop() {
    for (int client; (client = listener.Accept()) >= 0;) {
      const Clock::time_point accepted = Clock::now();
      connections.remove_if([](const RelayedConnection& c) { return c.Finished(); });
      const int server = relay_parts::ConnectToLoopback(targetPort);
      if (server < 0) {
        close(client);
        continue;
      }
      relay_parts::SendAtOnce(client);
      relay_parts::SendAtOnce(server);
      ++connectionCount;
      // Each direction is delayed by half the round trip. The client's bytes also wait until one
      // full round trip after the accept.
      auto& relayed = connections.emplace_back(client, server, roundTrip / 2, accepted + roundTrip);
      relayed.inward.Start();
      relayed.outward.Start();
    }
    connections.clear();
  }
};

TestRelay::TestRelay(std::chrono::milliseconds roundTrip) : impl_(std::make_unique<Impl>()) {
  impl_->roundTrip = roundTrip;
}

TestRelay::~TestRelay() { Stop(); }

// When the relay is already running this returns true and leaves the target unchanged.
bool TestRelay::Start(int targetPort) {
  if (impl_->acceptThread.joinable()) return true;
  impl_->targetPort = targetPort;
  if (!impl_->listener.Open()) return false;
  // The raw Impl pointer stays valid because the destructor runs Stop, which joins this thread
  // before impl_ is destroyed.
  impl_->acceptThread = std::thread([impl = impl_.get()] { impl->AcceptLoop(); });
  return true;
}

// Wake must end the pending Accept, or the join would wait forever. The listener is closed only
// after the join.
void TestRelay::Stop() {
  impl_->listener.Wake();
  if (impl_->acceptThread.joinable()) impl_->acceptThread.join();
  impl_->listener.Close();
}

int TestRelay::Port() const { return impl_->listener.Port(); }

// Counts only connections whose connection to the server succeeded.
std::uint64_t TestRelay::ConnectionCount() const { return impl_->connectionCount; }

}  // namespace vorlane::test
