// SPDX-License-Identifier: MIT
#pragma once

#include <curl/curl.h>

// The transfers that AbortAllTransfers (web/http_lifecycle.h) ends at once.
namespace vorlane {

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

// Wakes the multi handle of every AbortableTransfer alive, so that its wait ends now.
void WakeAbortableTransfers();

}  // namespace vorlane
