// SPDX-License-Identifier: MIT
#include "testsupport/test_server_connection.h"

#include <linux/sockios.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace vorlane::test {

// The flag is set under the lock and waiters are notified afterwards, so a waiter that checks the
// predicate cannot miss it.
void StopSignal::Raise() {
  {
    std::lock_guard lock(mutex_);
    isRaised_ = true;
  }
  raised_.notify_all();
}

bool StopSignal::Raised() const {
  std::lock_guard lock(mutex_);
  return isRaised_;
}

// Returns true at once if the signal was raised before the call, and false when the duration
// passes first. The predicate absorbs spurious wakeups.
bool StopSignal::WaitFor(std::chrono::milliseconds duration) const {
  std::unique_lock lock(mutex_);
  return raised_.wait_for(lock, duration, [this] { return isRaised_; });
}

// The PEM text is read through memory BIOs that borrow the identity's strings. Any failure yields
// an empty owner. The context takes its own references to the certificate and key, so the locals
// are freed on return.
SslContextOwner MakeServerContext(const TlsIdentity& identity) {
  SslContextOwner context(SSL_CTX_new(TLS_server_method()));
  if (!context) return {};
  const BioOwner certificateBio(BIO_new_mem_buf(identity.certificatePem.data(),
                                                static_cast<int>(identity.certificatePem.size())));
  const BioOwner keyBio(BIO_new_mem_buf(identity.privateKeyPem.data(),
                                        static_cast<int>(identity.privateKeyPem.size())));
  const CertificateOwner certificate(
      certificateBio ? PEM_read_bio_X509(certificateBio.get(), nullptr, nullptr, nullptr)
                     : nullptr);
  const KeyOwner key(keyBio ? PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr)
                            : nullptr);
  if (!certificate || !key || SSL_CTX_use_certificate(context.get(), certificate.get()) != 1 ||
      SSL_CTX_use_PrivateKey(context.get(), key.get()) != 1) {
    return {};
  }
  return context;
}

// With a TLS context, the socket is attached to a new SSL object and I/O goes through it.
ServerConnection::ServerConnection(int fd, SSL_CTX* tlsContext, const StopSignal& stop)
    : fd_(fd), stop_(stop) {
  if (tlsContext != nullptr) {
    ssl_ = SSL_new(tlsContext);
    if (ssl_ != nullptr) SSL_set_fd(ssl_, fd_);
  }
}

ServerConnection::~ServerConnection() {
  Close();
  SSL_free(ssl_);
}

bool ServerConnection::Handshake() {
  if (ssl_ == nullptr) return true;
  return SSL_accept(ssl_) == 1;
}

bool ServerConnection::ResumedSession() const {
  return ssl_ != nullptr && SSL_session_reused(ssl_) == 1;
}

// Returns 0 once the descriptor is closed. For TLS, a failed SSL_read_ex covers both a closed
// stream and an error. Plain reads retry on EINTR.
std::size_t ServerConnection::Receive(char* buffer, std::size_t size) {
  if (fd_ < 0) return 0;
  if (ssl_ != nullptr) {
    std::size_t received = 0;
    return SSL_read_ex(ssl_, buffer, size, &received) == 1 ? received : 0;
  }
  for (;;) {
    const ssize_t received = recv(fd_, buffer, size, 0);
    if (received >= 0) return static_cast<std::size_t>(received);
    if (errno != EINTR) return 0;
  }
}

// Loops over partial writes. fd_ is checked each round because Reset or Close may have closed it.
// MSG_NOSIGNAL makes a write to a closed peer fail instead of raising SIGPIPE.
bool ServerConnection::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    if (fd_ < 0) return false;
    std::size_t sent = 0;
    if (ssl_ != nullptr) {
      if (SSL_write_ex(ssl_, bytes.data(), bytes.size(), &sent) != 1) return false;
    } else {
      const ssize_t written = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      sent = static_cast<std::size_t>(written);
    }
    bytes.remove_prefix(sent);
  }
  return true;
}

// A reset may throw away data the peer has not read yet; wait until the peer's kernel holds all
// of it, then give its reader a moment.
void ServerConnection::WaitUntilPeerHasAll() {
  // SIOCOUTQ reports the bytes still in the send queue. Polling stops when the queue is empty,
  // when the ioctl fails, when the server stops, or after 200 rounds of 5 ms, about a second. A
  // further wait of up to 100 ms is cut short by the stop signal.
  for (int i = 0; i < 200 && !stop_.Raised(); ++i) {
    int unacknowledged = 0;
    if (ioctl(fd_, SIOCOUTQ, &unacknowledged) != 0 || unacknowledged == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  stop_.WaitFor(std::chrono::milliseconds(100));
}

void ServerConnection::Reset() {
  if (fd_ < 0) return;
  WaitUntilPeerHasAll();
  // Linger with a zero timeout makes close send a RST instead of a FIN.
  linger abortive{1, 0};
  setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  // Held so that a ShutDown from another thread never reaches a closed or reused descriptor.
  std::lock_guard lock(fdMutex_);
  CloseLocked();
}

bool ServerConnection::WaitOrStop(std::chrono::milliseconds duration) {
  return stop_.WaitFor(duration);
}

void ServerConnection::ShutDown() {
  std::lock_guard lock(fdMutex_);
  if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
}

// For TLS, SSL_shutdown sends close_notify before the socket is closed.
void ServerConnection::Close() {
  std::lock_guard lock(fdMutex_);
  if (fd_ >= 0 && ssl_ != nullptr) SSL_shutdown(ssl_);
  CloseLocked();
}

// Callers hold fdMutex_. Setting fd_ to -1 leaves later calls to Close, Reset, Send and Receive
// with nothing to do.
void ServerConnection::CloseLocked() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

}  // namespace vorlane::test
