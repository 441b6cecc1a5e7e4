// SPDX-License-Identifier: MIT
#include "testsupport/test_http_server.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <csignal>
#include <list>
#include <map>
#include <mutex>
#include <thread>

#include "testsupport/loopback_port.h"
#include "testsupport/test_server_connection.h"

namespace vorlane::test {

namespace {

// A head still without its empty line past 1 MiB, or a body over 64 MiB, ends the connection.
constexpr std::size_t kMaxHeaderBlock = 1 << 20;
constexpr std::size_t kMaxBody = 64u << 20;
constexpr std::string_view kEndOfHead = "\r\n\r\n";

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Each CR LF ends a field; a line without a colon becomes a field named by the whole line with an
// empty value, and names are not trimmed.
HeaderFields ParseFields(std::string_view block) {
  HeaderFields fields;
  while (!block.empty()) {
    const auto end = block.find("\r\n");
    const std::string_view line = block.substr(0, end);
    block.remove_prefix(end == std::string_view::npos ? block.size() : end + 2);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) {
      fields.emplace_back(std::string(line), std::string());
    } else {
      fields.emplace_back(std::string(line.substr(0, colon)),
                          std::string(TrimBlanks(line.substr(colon + 1))));
    }
  }
  return fields;
}

// The method ends at the first space and the version starts after the last, so spaces inside the
// target survive; fewer than two spaces is refused.
bool SplitRequestLine(ReceivedRequest& request) {
  const std::string_view line = request.requestLine;
  const auto first = line.find(' ');
  const auto last = line.rfind(' ');
  if (first == std::string_view::npos || first == last) return false;
  request.method = line.substr(0, first);
  request.target = line.substr(first + 1, last - first - 1);
  request.version = line.substr(last + 1);
  return true;
}

// from_chars takes no sign or prefix and stops at the first non-digit, so "12abc" gives 12; only a
// missing leading digit or a value too large for size_t fails.
std::optional<std::size_t> ParseSize(std::string_view text, int base = 10) {
  text = TrimBlanks(text);
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

// HTTP/1.0 always closes here, whatever its Connection field says.
bool WantsClose(const ReceivedRequest& request) {
  return EqualsIgnoringAsciiCase(request.Header("Connection"), "close") ||
         request.version == "HTTP/1.0";
}

bool HasField(const HeaderFields& fields, std::string_view name) {
  return std::any_of(fields.begin(), fields.end(),
                     [&](const auto& field) { return EqualsIgnoringAsciiCase(field.first, name); });
}

// Reads requests off one connection, keeping bytes that belong to the next one.
class RequestReader {
 public:
  explicit RequestReader(ServerConnection& connection) : connection_(connection) {}

  // Nothing when the peer closed or sent something that is not HTTP.
  std::optional<ReceivedRequest> Next() {
    std::size_t headEnd;
    // pending_ may already hold the next request, left over from the previous read, so it is
    // searched before anything more is received.
    while ((headEnd = pending_.find(kEndOfHead)) == std::string::npos) {
      // The limit is checked before each read, so the head may run up to one buffer past it before
      // being refused.
      if (pending_.size() > kMaxHeaderBlock || !Fill()) return std::nullopt;
    }
    ReceivedRequest request;
    request.arrival = std::chrono::steady_clock::now();
    const auto lineEnd = pending_.find("\r\n");
    request.requestLine = pending_.substr(0, lineEnd);
    // Without header lines the request line's CR LF begins the terminator, so lineEnd equals
    // headEnd; otherwise the block ends at headEnd + 2, keeping the last field's CR LF.
    request.headerBlock =
        lineEnd == headEnd ? std::string() : pending_.substr(lineEnd + 2, headEnd - lineEnd);
    // The head leaves pending_ before the request line is checked, so a malformed one also ends
    // the connection.
    pending_.erase(0, headEnd + kEndOfHead.size());
    if (!SplitRequestLine(request)) return std::nullopt;
    request.headers = ParseFields(request.headerBlock);
    // The interim response goes out before the body is read, so a client waiting for it can go on
    // sending.
    if (EqualsIgnoringAsciiCase(request.Header("Expect"), "100-continue") &&
        !connection_.Send("HTTP/1.1 100 Continue\r\n\r\n")) {
      return std::nullopt;
    }
    if (!ReadBody(request)) return std::nullopt;
    return request;
  }

 private:
  bool Fill() {
    char buffer[16384];
    const std::size_t received = connection_.Receive(buffer, sizeof buffer);
    if (received == 0) return false;
    pending_.append(buffer, received);
    return true;
  }

  bool Take(std::size_t count, std::string& into) {
    while (pending_.size() < count) {
      if (!Fill()) return false;
    }
    into.append(pending_, 0, count);
    pending_.erase(0, count);
    return true;
  }

  bool TakeLine(std::string& line) {
    std::size_t end;
    while ((end = pending_.find("\r\n")) == std::string::npos) {
      if (pending_.size() > kMaxHeaderBlock || !Fill()) return false;
    }
    line = pending_.substr(0, end);
    pending_.erase(0, end + 2);
    return true;
  }

  // Example: "5;x\r\nhello\r\n0\r\n\r\n" gives "hello": extensions after ';' are dropped, the two
  // bytes after each chunk are consumed unchecked, and trailer lines are read to the empty one and
  // discarded.
  bool ReadChunkedBody(std::string& body) {
    for (;;) {
      std::string sizeLine;
      if (!TakeLine(sizeLine)) return false;
      const auto size = ParseSize(std::string_view(sizeLine).substr(0, sizeLine.find(';')), 16);
      if (!size || body.size() + *size > kMaxBody) return false;
      if (*size == 0) break;
      std::string crlf;
      if (!Take(*size, body) || !Take(2, crlf)) return false;
    }
    std::string trailer;
    do {
      if (!TakeLine(trailer)) return false;
    } while (!trailer.empty());
    return true;
  }

  bool ReadBody(ReceivedRequest& request) {
    // Only exactly "chunked" counts, case aside; a list such as "gzip, chunked" falls through to
    // Content-Length.
    if (EqualsIgnoringAsciiCase(request.Header("Transfer-Encoding"), "chunked")) {
      return ReadChunkedBody(request.body);
    }
    const std::string length = request.Header("Content-Length");
    if (length.empty()) return true;
    const auto size = ParseSize(length);
    return size && *size <= kMaxBody && Take(*size, request.body);
  }

  ServerConnection& connection_;
  std::string pending_;
};

// A Content-Length or Transfer-Encoding the handler set is sent as given, even if wrong; for HEAD
// the head still carries the omitted body's length.
std::string SerializeResponse(const TestResponse& response, bool headRequest, bool close) {
  HeaderFields headers = response.headers;
  if (!HasField(headers, "Content-Length") && !HasField(headers, "Transfer-Encoding")) {
    headers.emplace_back("Content-Length", std::to_string(response.body.size()));
  }
  if (close && !HasField(headers, "Connection")) headers.emplace_back("Connection", "close");
  std::string bytes = ResponseHead(response.status, headers, response.reason);
  if (!headRequest) bytes += response.body;
  return bytes;
}

TestResponse NotFound(const ReceivedRequest&) {
  return {404, {}, {{"Content-Type", "text/plain"}}, "not found\n", false};
}

}  // namespace

// Fields above mutex are used by Start and Stop; the ones below are shared with the accept and
// worker threads, which lock mutex to use them.
struct TestHttpServer::Impl {
  struct RouteEntry {
    Handler handler;
    RawHandler raw;
  };

  // List elements keep their address, which each thread captures; finished is set last, so a
  // reaper that sees it only waits for the thread to exit.
  struct Worker {
    std::shared_ptr<ServerConnection> connection;
    std::thread thread;
    std::atomic<bool> finished{false};
  };

  explicit Impl(TestServerOptions serverOptions) : options(std::move(serverOptions)) {}

  void AcceptLoop();
  void StartWorker(int fd);
  void ReapFinishedWorkers();
  void Serve(ServerConnection& connection, std::uint64_t serial);
  RouteEntry Find(const std::string& path) const;
  void Record(const ReceivedRequest& request);

  TestServerOptions options;
  SslContextOwner tls;
  StopSignal stop;
  LoopbackListener listener;
  bool running = false;
  std::thread acceptThread;

  mutable std::mutex mutex;  // everything below
  mutable std::condition_variable requestArrived;
  std::map<std::string, RouteEntry, std::less<>> exactRoutes;
  // Descending order puts a longer prefix before any shorter one that starts it.
  std::map<std::string, RouteEntry, std::greater<>> prefixRoutes;
  Handler fallback = NotFound;
  std::vector<ReceivedRequest> requests;
  std::list<Worker> workers;
  std::uint64_t connectionCount = 0;
  std::uint64_t resumedSessionCount = 0;
};

// TCP_NODELAY lets small writes such as Slow's pieces leave at once; finished workers are joined
// before each new one so threads do not accumulate.
void TestHttpServer::Impl::AcceptLoop() {
  for (;;) {
    const int fd = listener.Accept();
    if (fd < 0) return;
    // A connection that arrives once the stop signal is raised is closed without a worker.
    if (stop.Raised()) {
      close(fd);
      return;
    }
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ReapFinishedWorkers();
    StartWorker(fd);
  }
}

void TestHttpServer::Impl::StartWorker(int fd) {
  std::lock_guard lock(mutex);
  auto& worker = workers.emplace_back();
  worker.connection = std::make_shared<ServerConnection>(fd, tls.get(), stop);
  const std::uint64_t serial = ++connectionCount;
  // Serials start at 1 and count every accepted connection, including ones whose handshake then
  // fails.
  worker.thread = std::thread([this, &worker, serial] {
    Serve(*worker.connection, serial);
    worker.connection->Close();
    worker.finished = true;
  });
}

void TestHttpServer::Impl::ReapFinishedWorkers() {
  std::list<Worker> finished;
  {
    std::lock_guard lock(mutex);
    for (auto it = workers.begin(); it != workers.end();) {
      auto next = std::next(it);
      // splice moves the node without invalidating it, so the join happens outside the lock.
      if (it->finished) finished.splice(finished.end(), workers, it);
      it = next;
    }
  }
  for (auto& worker : finished) worker.thread.join();
}

// An exact route wins; among prefixes, descending order tries "/a/b" before "/a", so the longest
// matching prefix is found first. The entry is copied so the handler runs unlocked.
TestHttpServer::Impl::RouteEntry TestHttpServer::Impl::Find(const std::string& path) const {
  std::lock_guard lock(mutex);
  if (const auto exact = exactRoutes.find(path); exact != exactRoutes.end()) return exact->second;
  for (const auto& [prefix, route] : prefixRoutes) {
    if (path.compare(0, prefix.size(), prefix) == 0) return route;
  }
  return RouteEntry{fallback, {}};
}

void TestHttpServer::Impl::Record(const ReceivedRequest& request) {
  {
    std::lock_guard lock(mutex);
    requests.push_back(request);
  }
  requestArrived.notify_all();
}

void TestHttpServer::Impl::Serve(ServerConnection& connection, std::uint64_t serial) {
  if (!connection.Handshake()) return;
  if (connection.ResumedSession()) {
    std::lock_guard lock(mutex);
    ++resumedSessionCount;
  }
  RequestReader reader(connection);
  while (!stop.Raised()) {
    auto request = reader.Next();
    if (!request) return;
    request->connection = serial;
    // Recorded before routing, so a request counts even when its handler then fails or stalls.
    Record(*request);
    const RouteEntry route = Find(request->Path());
    if (route.raw) {
      // A raw handler owns the rest of the connection; the worker closes it afterwards.
      route.raw(*request, connection);
      return;
    }
    const TestResponse response = route.handler(*request);
    const bool close =
        response.closeConnection || options.closeAfterEachResponse || WantsClose(*request);
    // Otherwise the next request is read from the same connection, possibly from bytes already
    // buffered.
    if (!connection.Send(SerializeResponse(response, request->method == "HEAD", close)) || close) {
      return;
    }
  }
}

TestHttpServer::TestHttpServer(TestServerOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

TestHttpServer::~TestHttpServer() { Stop(); }

void TestHttpServer::Route(std::string path, Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->exactRoutes[std::move(path)] = {std::move(handler), {}};
}

void TestHttpServer::RoutePrefix(std::string prefix, Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->prefixRoutes[std::move(prefix)] = {std::move(handler), {}};
}

void TestHttpServer::RawRoute(std::string path, RawHandler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->exactRoutes[std::move(path)] = {{}, std::move(handler)};
}

void TestHttpServer::RawRoutePrefix(std::string prefix, RawHandler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->prefixRoutes[std::move(prefix)] = {{}, std::move(handler)};
}

void TestHttpServer::SetFallback(Handler handler) {
  std::lock_guard lock(impl_->mutex);
  // An empty handler restores the 404 fallback instead of leaving nothing to call.
  impl_->fallback = handler ? std::move(handler) : Handler(NotFound);
}

bool TestHttpServer::Start() {
  if (impl_->running) return true;
  if (impl_->stop.Raised()) return false;  // a stopped server does not start again
  // Writing to a socket the client closed would otherwise end the whole test process with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  if (impl_->options.tls) {
    impl_->tls = MakeServerContext(*impl_->options.tls);
    if (!impl_->tls) return false;
  }
  if (!impl_->listener.Open(impl_->options.port)) {
    // Stop raises the stop signal, so this server cannot be started later.
    Stop();
    return false;
  }
  impl_->running = true;
  impl_->acceptThread = std::thread([impl = impl_.get()] { impl->AcceptLoop(); });
  return true;
}

void TestHttpServer::Stop() {
  // The signal and Wake end the accept loop before the list is taken, so no worker joins it
  // afterwards; every connection is shut down before any join.
  impl_->stop.Raise();
  impl_->listener.Wake();
  if (impl_->acceptThread.joinable()) impl_->acceptThread.join();
  std::list<Impl::Worker> workers;
  {
    std::lock_guard lock(impl_->mutex);
    workers.swap(impl_->workers);
  }
  for (auto& worker : workers) worker.connection->ShutDown();
  for (auto& worker : workers) worker.thread.join();
  impl_->listener.Close();
  // The stop signal stays raised, so Start refuses from now on.
  impl_->running = false;
}

int TestHttpServer::Port() const { return impl_->listener.Port(); }

std::string TestHttpServer::HostAndPort() const {
  return "127.0.0.1:" + std::to_string(impl_->listener.Port());
}

std::string TestHttpServer::Origin() const {
  return (impl_->options.tls ? "https://" : "http://") + HostAndPort();
}

std::string TestHttpServer::Url(std::string_view target) const {
  return Origin() + std::string(target);
}

std::vector<ReceivedRequest> TestHttpServer::Requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

std::size_t TestHttpServer::RequestCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests.size();
}

// False when fewer than count requests are recorded by the timeout; ClearRequests resets the count
// this waits on.
bool TestHttpServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->requestArrived.wait_for(lock, timeout,
                                        [&] { return impl_->requests.size() >= count; });
}

void TestHttpServer::ClearRequests() {
  std::lock_guard lock(impl_->mutex);
  impl_->requests.clear();
}

std::uint64_t TestHttpServer::ConnectionCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->connectionCount;
}

std::uint64_t TestHttpServer::ResumedSessionCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->resumedSessionCount;
}

}  // namespace vorlane::test
