// SPDX-License-Identifier: MIT
#pragma once

// The HTTP layer's life in the process: libcurl's global set-up, and the abort that ends every
// transfer at the end of the program.
namespace vorlane {

// Once per process, before any thread makes a request.
void HttpGlobalInit();

// For the end of the program: every transfer in flight ends at once, and so does every later one.
void AbortAllTransfers();

// True once AbortAllTransfers ran: no transfer starts or goes on.
bool TransfersAborted();

// For tests only: lifts AbortAllTransfers, which is otherwise final for the process, when Lift is
// called and when it ends, so that a test that aborts cannot leave the abort to the tests after
// it.
class AbortLifter {
 public:
  AbortLifter() = default;
  ~AbortLifter() { Lift(); }
  AbortLifter(const AbortLifter&) = delete;
  AbortLifter& operator=(const AbortLifter&) = delete;

  void Lift() const;
};

}  // namespace vorlane
