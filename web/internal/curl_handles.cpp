// SPDX-License-Identifier: MIT
#include "web/internal/curl_handles.h"

namespace vorlane {

// Shares the name cache and TLS sessions only. The callbacks find this object through USERDATA, so
// it must stay at one address while the share lives; if init fails, share_ stays null and no
// option is set.
CurlShare::CurlShare() : share_(curl_share_init()) {
  if (share_ == nullptr) return;
  curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CurlShare::Lock);
  curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CurlShare::Unlock);
  curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

CurlShare::~CurlShare() {
  if (share_ != nullptr) curl_share_cleanup(share_);
}

void CurlShare::Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
  // One mutex per kind of data, so name and session access do not block each other. The access
  // mode is ignored, so every lock is exclusive, and kinds out of range are skipped.
  if (data >= 0 && data < CURL_LOCK_DATA_LAST) static_cast<CurlShare*>(self)->locks_[data].lock();
}

void CurlShare::Unlock(CURL*, curl_lock_data data, void* self) {
  if (data >= 0 && data < CURL_LOCK_DATA_LAST) static_cast<CurlShare*>(self)->locks_[data].unlock();
}

}  // namespace vorlane
