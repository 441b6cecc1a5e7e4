// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "http_test_seams.h"
#include "test_http_server.h"

namespace vorlane::testing {

// Gives the layer its own settings back when a test that changed them ends.
struct HttpSettingsRestorer {
  ~HttpSettingsRestorer() { RestoreHttpSettingsForTesting(); }
};

// A folder of its own under the temporary directory, removed with everything in it.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vorlane-web-XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    if (mkdtemp(path.data()) != nullptr) path_ = path.data();
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The automatic cookie store lasts as long as the process and cookies ignore ports, so every
// test that sets cookies keeps them under a path no other test uses.
inline std::string UniqueCookiePath() {
  static std::atomic<int> next{0};
  return "/jar" + std::to_string(++next);
}

}  // namespace vorlane::testing
