// SPDX-License-Identifier: MIT
#include "bench/site_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace vorlane::bench {

namespace {

// Poll timeout: each full interval without pipe activity clears the recorded requests, so clears
// happen at most once a second.
constexpr int kForgetRequestsMilliseconds = 1000;

// Short writes and EINTR are retried until every byte is written; an error or a zero-byte write
// gives false.
bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= std::size_t(written);
  }
  return true;
}

// End of file before `size` bytes gives false, so a child that exits without sending its port
// makes Start fail.
bool ReadAll(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = read(fd, bytes, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= std::size_t(got);
  }
  return true;
}

// In the child: serves until the parent closes its end of the pipe or dies. The server records
// every request; they are forgotten now and then so that a long run does not grow without bound.
[[noreturn]] void ServeUntilParentGoes(int fromParent, int toParent,
                                       const SiteProcess::AddRoutes& addRoutes, pid_t parent) {
  // The parent may have died between fork and prctl, in which case the death signal would never
  // come; the getppid check covers that gap.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(0);
  {
    test::TestHttpServer server;
    int port = 0;
    // If the server does not start, port stays 0: the parent reads 0 and fails, and the loop is
    // skipped.
    if (server.Start()) {
      addRoutes(server);
      port = server.Port();
    }
    WriteAll(toParent, &port, sizeof port);
    close(toParent);
    while (port != 0) {
      pollfd watched{fromParent, POLLIN, 0};
      // A timeout (0) clears requests and loops; readiness or hang-up from the parent closing its
      // end, or a poll error, ends serving.
      const int ready = poll(&watched, 1, kForgetRequestsMilliseconds);
      if (ready < 0 && errno == EINTR) continue;
      if (ready != 0) break;  // the parent closed the pipe or went away
      server.ClearRequests();
    }
  }
  // The server's scope has closed by now, so it has shut down; _exit skips the exit handlers and
  // static destructors copied from the parent.
  _exit(0);
}

}  // namespace

bool SiteProcess::Start(const AddRoutes& addRoutes) {
  int toChild[2];
  int fromChild[2];
  if (pipe2(toChild, O_CLOEXEC) != 0) return false;
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    return false;
  }
  const pid_t parent = getpid();
  const pid_t child = fork();
  // Each side closes the ends it does not use; otherwise its own copies would keep the pipes open,
  // and EOF would never reach the other side.
  if (child == 0) {
    close(toChild[1]);
    close(fromChild[0]);
    ServeUntilParentGoes(toChild[0], fromChild[1], addRoutes, parent);
  }
  close(toChild[0]);
  close(fromChild[1]);
  if (child < 0) {
    close(toChild[1]);
    close(fromChild[0]);
    return false;
  }
  // These are stored before the port is read, so the destructor still closes the pipe and reaps
  // the child if the read fails.
  child_ = child;
  toChild_ = toChild[1];
  int port = 0;
  const bool told = ReadAll(fromChild[0], &port, sizeof port);
  close(fromChild[0]);
  if (!told || port == 0) return false;
  origin_ = "http://127.0.0.1:" + std::to_string(port);
  return true;
}

// Closing the pipe wakes the child's poll so that it exits; waitpid then reaps it, retrying on
// EINTR.
SiteProcess::~SiteProcess() {
  if (toChild_ >= 0) close(toChild_);
  if (child_ > 0) {
    int status = 0;
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace vorlane::bench
