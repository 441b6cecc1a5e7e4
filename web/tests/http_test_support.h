// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <string>

#include "web/http_test_seams.h"
#include "tools/test_server/temporary_folder.h"
#include "tools/test_server/test_http_server.h"
#include "common/text_types.h"

namespace vorlane::testing {

// A body as text, zero bytes and all.
inline std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Gives the layer its own settings back when a test that changed them ends.
struct HttpSettingsRestorer {
  ~HttpSettingsRestorer() { RestoreHttpSettingsForTesting(); }
};

using TemporaryFolder = test::TemporaryFolder;

// The automatic cookie store lasts as long as the process and cookies ignore ports, so every
// test that sets cookies keeps them under a path no other test uses.
inline std::string UniqueCookiePath() {
  static std::atomic<int> next{0};
  return "/jar" + std::to_string(++next);
}

}  // namespace vorlane::testing
