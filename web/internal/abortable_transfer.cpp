// SPDX-License-Identifier: MIT
#include "web/internal/abortable_transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace vorlane {

namespace {

std::mutex inFlightMutex;
std::vector<CURLM*> inFlight;  // guarded by inFlightMutex

}  // namespace

AbortableTransfer::AbortableTransfer(CURLM* multi) : multi_(multi) {
  std::lock_guard lock(inFlightMutex);
  // Added here and removed in the destructor, so the list holds one entry per live object.
  inFlight.push_back(multi_);
}

AbortableTransfer::~AbortableTransfer() {
  std::lock_guard lock(inFlightMutex);
  inFlight.erase(std::find(inFlight.begin(), inFlight.end(), multi_));
}

void WakeAbortableTransfers() {
  std::lock_guard lock(inFlightMutex);
  // The wake runs under the lock, so a destructor waits for it and no handle leaves the list while
  // being woken.
  for (CURLM* multi : inFlight) curl_multi_wakeup(multi);
}

}  // namespace vorlane
