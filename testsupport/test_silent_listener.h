// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace vorlane::test {

// A server on 127.0.0.1 that accepts connections and then neither reads nor sends a byte: a
// client's TLS handshake there never ends. Connections stay open until it stops.
class TestSilentListener {
 public:
  TestSilentListener();
  ~TestSilentListener();  // stops it
  TestSilentListener(const TestSilentListener&) = delete;
  TestSilentListener& operator=(const TestSilentListener&) = delete;

  bool Start();  // false when no port can be bound
  void Stop();   // closes every connection

  int Port() const;
  // Waits until at least `count` connections were accepted; false on time-out.
  bool WaitForConnections(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vorlane::test
