// SPDX-License-Identifier: MIT
#pragma once

#include <netinet/in.h>

namespace vorlane::test {

// 127.0.0.1 at `port`; port 0 lets bind pick a free one.
sockaddr_in LoopbackAddress(int port);

// A port on 127.0.0.1 that was free a moment ago: bound by the system, then released. Nothing
// listens there until someone binds it again (0 when none could be had).
int FreeLoopbackPort();

// A socket listening on a port of 127.0.0.1 (one the system picks, or one given), whose accepting
// thread can be woken from another thread to end.
class LoopbackListener {
 public:
  LoopbackListener() = default;
  ~LoopbackListener() { Close(); }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  bool Open(int port = 0);  // false when the port cannot be bound
  int Port() const { return port_; }
  // The next connection, or -1 once Wake was called (or on failure).
  int Accept();
  void Wake();  // from any thread: Accept returns -1 from now on
  void Close();

 private:
  int listenFd_ = -1;
  int wakeFd_ = -1;
  int port_ = 0;
};

}  // namespace vorlane::test
