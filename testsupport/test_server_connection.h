// SPDX-License-Identifier: MIT
#pragma once

#include <openssl/ssl.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "testsupport/openssl_owners.h"
#include "testsupport/test_http_server.h"

namespace vorlane::test {

// Raised once when the server stops; connection threads wait on it instead of sleeping.
class StopSignal {
 public:
  void Raise();
  bool Raised() const;
  bool WaitFor(std::chrono::milliseconds duration) const;  // true when raised

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable raised_;
  bool isRaised_ = false;
};

// A server context for `identity`; null when the certificate or key does not load.
SslContextOwner MakeServerContext(const TlsIdentity& identity);

// One accepted socket, plain or TLS. Receive, Send, Reset and Close belong to the connection's
// own thread; ShutDown may come from any thread and only wakes a blocked read or write.
class ServerConnection final : public RawConnection {
 public:
  ServerConnection(int fd, SSL_CTX* tlsContext, const StopSignal& stop);
  ~ServerConnection() override;
  ServerConnection(const ServerConnection&) = delete;
  ServerConnection& operator=(const ServerConnection&) = delete;

  bool Handshake();             // the TLS handshake; true at once for plain connections
  bool ResumedSession() const;  // the handshake resumed a TLS session of an earlier one
  // Up to `size` bytes into `buffer`; 0 at the end of the stream or on an error.
  std::size_t Receive(char* buffer, std::size_t size);
  bool Send(std::string_view bytes) override;
  void Reset() override;
  bool WaitOrStop(std::chrono::milliseconds duration) override;
  void ShutDown();
  void Close();

 private:
  void WaitUntilPeerHasAll();
  void CloseLocked();

  std::mutex fdMutex_;
  int fd_;
  SSL* ssl_ = nullptr;
  const StopSignal& stop_;
};

}  // namespace vorlane::test
