// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testsupport/test_http_messages.h"
#include "testsupport/test_tls_identity.h"

namespace vorlane::test {

// The connection of a raw route: the handler writes whatever bytes it likes. The connection ends
// when the handler returns.
class RawConnection {
 public:
  virtual ~RawConnection() = default;
  // False once the peer is gone or the connection was reset.
  virtual bool Send(std::string_view bytes) = 0;
  // Ends the connection with a TCP reset (RST), after the peer has received what was sent.
  virtual void Reset() = 0;
  // Waits for `duration` or until the server stops, whichever comes first; true when it stops.
  virtual bool WaitOrStop(std::chrono::milliseconds duration) = 0;
};

// Handlers run on the server's connection threads, several at once: they must be thread-safe.
using Handler = std::function<TestResponse(const ReceivedRequest&)>;
using RawHandler = std::function<void(const ReceivedRequest&, RawConnection&)>;

struct TestServerOptions {
  int port = 0;                         // 0: the system picks a free port
  bool closeAfterEachResponse = false;  // "Connection: close" and the end of the connection
  std::optional<TlsIdentity> tls;       // serve HTTPS with this certificate
};

// A real HTTP/1.1 server on 127.0.0.1 running on threads of its own: one thread accepts, one
// thread serves each connection (keep-alive unless either side closes). Routes are matched on the
// path without the query: an exact route first, then the longest prefix route, then the fallback
// (404 unless set). Every request is recorded before it is handled. Routes may be added while the
// server runs. Writing to a closed peer must not kill the process, so Start ignores SIGPIPE.
class TestHttpServer {
 public:
  explicit TestHttpServer(TestServerOptions options = {});
  ~TestHttpServer();  // stops the server
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  void Route(std::string path, Handler handler);
  void RoutePrefix(std::string prefix, Handler handler);
  void RawRoute(std::string path, RawHandler handler);
  void RawRoutePrefix(std::string prefix, RawHandler handler);
  void SetFallback(Handler handler);

  // Binds and starts serving; false when the port cannot be bound or the TLS identity is unusable.
  bool Start();
  // Ends every connection (raw handlers see WaitOrStop return true) and joins every thread.
  void Stop();

  int Port() const;
  std::string Origin() const;                      // "http://127.0.0.1:<port>" (https with TLS)
  std::string Url(std::string_view target) const;  // Origin() + target
  std::string HostAndPort() const;                 // "127.0.0.1:<port>"

  std::vector<ReceivedRequest> Requests() const;  // a copy, in order of arrival
  std::size_t RequestCount() const;
  // Waits until at least `count` requests have arrived; false on time-out.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
  void ClearRequests();
  std::uint64_t ConnectionCount() const;  // connections accepted so far
  // TLS connections whose handshake resumed the session of an earlier one.
  std::uint64_t ResumedSessionCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vorlane::test
