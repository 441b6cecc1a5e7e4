// SPDX-License-Identifier: MIT
#include "web/http_lifecycle.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>

#include "web/internal/abortable_transfer.h"

namespace vorlane {

namespace {

// Atomic because it is set from one thread and read by transfers on others.
std::atomic<bool> aborted{false};

}  // namespace

void HttpGlobalInit() {
  static std::once_flag once;
  // Runs only once, even when several threads call at the same moment.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void AbortAllTransfers() {
  // Set before waking the transfers, so every woken transfer sees the abort.
  aborted = true;
  WakeAbortableTransfers();
}

bool TransfersAborted() { return aborted; }

void AbortLifter::Lift() const { aborted = false; }

}  // namespace vorlane
