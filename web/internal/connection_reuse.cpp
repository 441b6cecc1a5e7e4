// SPDX-License-Identifier: MIT
#include "web/internal/connection_reuse.h"

#include <map>
#include <memory>
#include <mutex>

namespace vorlane {

namespace {

std::string SettingsKey(const HttpSettings& settings) {
  std::string key = settings.extraCaFile;
  for (const auto& entry : settings.resolveEntries) key += '\n' + entry;
  return key;
}

// The multi handle of one thread, with the state its connections were made under.
struct ThreadMulti {
  const SharedTransferState* state = nullptr;
  CurlMulti multi;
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

CURLM* ThreadConnections(const SharedTransferState& state) {
  thread_local ThreadMulti thread;
  if (thread.multi && thread.state == &state) return thread.multi.get();
  thread.multi.reset(curl_multi_init());  // closes the connections of other settings
  thread.state = &state;
  if (thread.multi) {
    curl_multi_setopt(thread.multi.get(), CURLMOPT_MAXCONNECTS, kKeptConnectionsPerThread);
  }
  return thread.multi.get();
}

}  // namespace vorlane
