// SPDX-License-Identifier: MIT
#include "testsupport/loopback_port.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <initializer_list>

namespace vorlane::test {

sockaddr_in LoopbackAddress(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Binding port 0 lets the kernel choose a port, which getsockname reports. The socket closes at
// once, so the port is only known to be free at that moment. The result is 0 on any failure.
int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in address = LoopbackAddress(0);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

bool LoopbackListener::Open(int port) {
  // The eventfd is what Wake writes to. On a false return the descriptors opened so far stay set,
  // for Close to release.
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  wakeFd_ = eventfd(0, EFD_CLOEXEC);
  if (listenFd_ < 0 || wakeFd_ < 0) return false;
  // A given port may still hold connections of a server that listened there before.
  const int on = 1;
  // Failure of this option is not checked; bind below still decides success.
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address = LoopbackAddress(port);
  socklen_t length = sizeof address;
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listenFd_, 128) != 0 ||
      getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return false;
  }
  // Records the port actually bound, which is the chosen one when port was 0.
  port_ = ntohs(address.sin_port);
  return true;
}

// Blocks until a connection arrives or Wake is called. The eventfd is never read, so after one
// Wake every later Accept returns -1 at once. A failed accept4 goes back to polling.
int LoopbackListener::Accept() {
  for (;;) {
    pollfd fds[] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 && errno != EINTR) return -1;
    if ((fds[1].revents & POLLIN) != 0) return -1;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) return fd;
  }
}

// Adds one to the eventfd's counter, which makes it readable for the poll in Accept.
void LoopbackListener::Wake() {
  if (wakeFd_ < 0) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = write(wakeFd_, &one, sizeof one);
}

// Each descriptor is set to -1 after closing, so a second Close does nothing.
void LoopbackListener::Close() {
  for (int* fd : {&listenFd_, &wakeFd_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

}  // namespace vorlane::test
