// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace vorlane::test {

// A TCP relay on 127.0.0.1 in front of a local server, so that the server is as far away as a
// real one: every byte is held half a round trip on its way in and half on its way out, and what
// a client sends on a new connection one round trip more, the TCP handshake a real connection
// waits for before it can send. A round trip of 0 relays at once. Threads of its own; every
// connection is relayed until either side closes it.
class TestRelay {
 public:
  explicit TestRelay(std::chrono::milliseconds roundTrip);
  ~TestRelay();  // stops the relay
  TestRelay(const TestRelay&) = delete;
  TestRelay& operator=(const TestRelay&) = delete;

  // Binds a free port and starts relaying to the server at `targetPort` of 127.0.0.1; false when
  // it cannot.
  bool Start(int targetPort);
  // Ends every relayed connection and joins every thread.
  void Stop();

  int Port() const;
  std::uint64_t ConnectionCount() const;  // connections accepted so far

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vorlane::test
