// SPDX-License-Identifier: MIT
#include "web/internal/http_settings.h"

#include <algorithm>
#include <mutex>

#include "web/internal/text_ops.h"

namespace vorlane {

namespace {

// One mutex guards the process-wide settings that every reader and ScopedHttpSettings share.
std::mutex settingsMutex;
HttpSettings currentSettings;  // guarded by settingsMutex

}  // namespace

// Returns a copy taken under the lock, so a transfer keeps the settings it started with even if
// they change meanwhile.
HttpSettings CurrentHttpSettings() {
  std::lock_guard lock(settingsMutex);
  return currentSettings;
}

// Snapshots the settings at construction. The destructor writes the snapshot back, undoing this
// object's setters and any other change made while it lives. Nested scopes therefore restore
// correctly when they end in reverse order.
ScopedHttpSettings::ScopedHttpSettings() : found_(CurrentHttpSettings()) {}

ScopedHttpSettings::~ScopedHttpSettings() {
  std::lock_guard lock(settingsMutex);
  currentSettings = found_;
}

void ScopedHttpSettings::SetTimeouts(std::chrono::milliseconds connect,
                                     std::chrono::seconds stall) {
  std::lock_guard lock(settingsMutex);
  // Clamps to the minimums: a 0 ms connect time becomes 1 ms, and a 0 s stall becomes 1 s.
  currentSettings.connectTimeout = std::max(connect, std::chrono::milliseconds(1));
  currentSettings.stallTimeout = std::max(stall, std::chrono::seconds(1));
}

void ScopedHttpSettings::SetMaxBodyBytes(std::size_t maxBodyBytes) {
  std::lock_guard lock(settingsMutex);
  currentSettings.maxBodyBytes = maxBodyBytes;
}

void ScopedHttpSettings::TrustCaFile(const std::string& pemFile) {
  std::lock_guard lock(settingsMutex);
  currentSettings.extraCaFile = pemFile;
}

void ScopedHttpSettings::Resolve(const std::string& host, int port, const std::string& address) {
  std::lock_guard lock(settingsMutex);
  currentSettings.resolveEntries.push_back(host + ':' + std::to_string(port) + ':' + address);
}

namespace {

// "host:port", also when written "http://host:port".
Text ProxyAddress(std::string_view value) {
  if (ToLowerAscii(Text(value.substr(0, 7))) == "http://") value.remove_prefix(7);
  return Text(value);
}

// An entry that names no host ("http=") still claims its scheme: the request must then fail as
// through an unusable proxy, never go direct.
void SetOnce(std::optional<Text>& slot, std::string_view value) {
  // Only the first entry for a scheme fills its slot. An empty value stores an empty Text rather
  // than leaving the slot unset.
  if (!slot) slot = value.empty() ? Text() : ProxyAddress(value);
}

}  // namespace

// Splits at every space or ';'. Empty tokens from runs of separators are skipped. "http=a:1;b:2"
// gives http a:1 and https b:2.
HttpProxyList HttpProxyList::Parse(const Text& list) {
  HttpProxyList proxies;
  std::string_view rest = list;
  while (!rest.empty()) {
    const auto end = rest.find_first_of(" ;");
    const std::string_view entry = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (entry.empty()) continue;
    const auto equals = entry.find('=');
    // An entry without '=' serves both schemes, each only if still unset.
    if (equals == std::string_view::npos) {
      SetOnce(proxies.http_, entry);
      SetOnce(proxies.https_, entry);
      continue;
    }
    const Text scheme = ToLowerAscii(Text(entry.substr(0, equals)));
    if (scheme == "http") SetOnce(proxies.http_, entry.substr(equals + 1));
    if (scheme == "https") SetOnce(proxies.https_, entry.substr(equals + 1));
  }
  return proxies;
}

// Any scheme other than http or https gets no proxy.
std::optional<Text> HttpProxyList::For(std::string_view scheme) const {
  if (scheme == "http") return http_;
  if (scheme == "https") return https_;
  return std::nullopt;
}

}  // namespace vorlane
