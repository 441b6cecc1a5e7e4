// SPDX-License-Identifier: MIT
#include "web/http_lifecycle.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace vorlane {

namespace {

std::atomic<bool> aborted{false};
std::mutex inFlightMutex;
std::vector<CURLM*> inFlight;  // guarded by inFlightMutex

}  // namespace

void HttpGlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void AbortAllTransfers() {
  aborted = true;
  std::lock_guard lock(inFlightMutex);
  for (CURLM* multi : inFlight) curl_multi_wakeup(multi);
}

bool TransfersAborted() { return aborted; }

void AbortLifter::Lift() const { aborted = false; }

AbortableTransfer::AbortableTransfer(CURLM* multi) : multi_(multi) {
  std::lock_guard lock(inFlightMutex);
  inFlight.push_back(multi_);
}

AbortableTransfer::~AbortableTransfer() {
  std::lock_guard lock(inFlightMutex);
  inFlight.erase(std::find(inFlight.begin(), inFlight.end(), multi_));
}

}  // namespace vorlane
