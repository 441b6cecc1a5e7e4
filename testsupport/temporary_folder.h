// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorlane::test {

// A new folder "<prefix>-XXXXXX" under $TMPDIR (else /tmp), removed with everything in it when
// this object goes, also when a test took its write permission away. Its path is empty when the
// folder could not be made.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(std::string_view prefix = "vorlane-test");
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  bool Created() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }
  std::string File(std::string_view name) const;
  // The names of what the folder holds, in no particular order.
  std::vector<std::string> EntryNames() const;

 private:
  std::string path_;
};

}  // namespace vorlane::test
