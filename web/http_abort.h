// SPDX-License-Identifier: MIT
#pragma once

#include <curl/curl.h>

namespace vorlane {

// True once AbortAllTransfers ran: no transfer starts or goes on.
bool TransfersAborted();

// Keeps a multi handle on the list that AbortAllTransfers wakes, for as long as it lives, so that
// a transfer waiting on a silent server ends at once instead of at its next time-out.
class AbortableTransfer {
 public:
  explicit AbortableTransfer(CURLM* multi);
  ~AbortableTransfer();
  AbortableTransfer(const AbortableTransfer&) = delete;
  AbortableTransfer& operator=(const AbortableTransfer&) = delete;

 private:
  CURLM* multi_;
};

}  // namespace vorlane
