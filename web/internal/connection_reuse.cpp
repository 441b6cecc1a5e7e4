// SPDX-License-Identifier: MIT
#include "web/internal/connection_reuse.h"

#include <array>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

namespace vorlane {

namespace {

std::string SettingsKey(const HttpSettings& settings) {
  std::string key = settings.extraCaFile;
  for (const auto& entry : settings.resolveEntries) key += '\n' + entry;
  return key;
}

// The multi handles of one thread, one per scheme, with the state their connections were made
// under.
struct ThreadMultis {
  const SharedTransferState* state = nullptr;
  std::array<CurlMulti, 2> byScheme;
};

}  // namespace

const SharedTransferState& SharedStateFor(const HttpSettings& settings) {
  // Never destroyed: a worker may still be finishing a request while statics are torn down.
  static std::mutex mutex;
  static auto* const states = new std::map<std::string, std::unique_ptr<SharedTransferState>>;
  // A worker asks with the same settings every time: its last answer is checked first.
  thread_local std::string lastKey;
  thread_local const SharedTransferState* last = nullptr;
  std::string key = SettingsKey(settings);
  if (last != nullptr && key == lastKey) return *last;
  std::lock_guard lock(mutex);
  auto& state = (*states)[key];
  if (!state) state = std::make_unique<SharedTransferState>(settings.extraCaFile);
  last = state.get();
  lastKey = std::move(key);
  return *state;
}

ConnectionScheme SchemeOf(const std::string& url) {
  constexpr std::string_view kTlsScheme = "https://";
  if (url.size() < kTlsScheme.size()) return ConnectionScheme::kPlain;
  for (std::size_t at = 0; at < kTlsScheme.size(); ++at) {
    if (std::tolower(static_cast<unsigned char>(url[at])) != kTlsScheme[at]) {
      return ConnectionScheme::kPlain;
    }
  }
  return ConnectionScheme::kTls;
}

CURLM* ThreadConnections(const SharedTransferState& state, ConnectionScheme scheme) {
  thread_local ThreadMultis thread;
  if (thread.state != &state) {
    for (auto& multi : thread.byScheme) multi.reset();  // closes the connections of other settings
    thread.state = &state;
  }
  CurlMulti& multi = thread.byScheme[static_cast<std::size_t>(scheme)];
  if (!multi) {
    multi.reset(curl_multi_init());
    if (multi) curl_multi_setopt(multi.get(), CURLMOPT_MAXCONNECTS, kKeptConnectionsPerScheme);
  }
  return multi.get();
}

}  // namespace vorlane
