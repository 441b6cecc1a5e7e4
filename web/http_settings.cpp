// SPDX-License-Identifier: MIT
#include "web/http_settings.h"

#include <algorithm>
#include <mutex>

#include "web/http_test_seams.h"

namespace vorlane {

namespace {

std::mutex settingsMutex;
// Callers get a copy taken under the lock, so one transfer sees a consistent set even if a test
// changes it meanwhile.
HttpSettings settings;  // guarded by settingsMutex

}  // namespace

HttpSettings CurrentHttpSettings() {
  std::lock_guard lock(settingsMutex);
  return settings;
}

void SetHttpTimeoutsForTesting(std::chrono::milliseconds connect, std::chrono::seconds stall) {
  std::lock_guard lock(settingsMutex);
  // Clamped to at least 1 ms and 1 s: a zero or negative request, such as 0 s, becomes the
  // minimum.
  settings.connectTimeout = std::max(connect, std::chrono::milliseconds(1));
  settings.stallTimeout = std::max(stall, std::chrono::seconds(1));
}

void SetMaxBodyBytesForTesting(std::size_t maxBodyBytes) {
  std::lock_guard lock(settingsMutex);
  settings.maxBodyBytes = maxBodyBytes;
}

void TrustCaFileForTesting(const std::string& pemFile) {
  std::lock_guard lock(settingsMutex);
  settings.extraCaFile = pemFile;
}

void RestoreHttpSettingsForTesting() {
  std::lock_guard lock(settingsMutex);
  // A default-built value brings back the constants and an empty CA file, meaning the system's
  // store alone.
  settings = HttpSettings();
}

}  // namespace vorlane
