// SPDX-License-Identifier: MIT
#include "testsupport/temporary_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vorlane::test {

TemporaryFolder::TemporaryFolder(std::string_view prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = base != nullptr && *base != '\0' ? base : "/tmp";
  pattern += '/';
  pattern += prefix;
  pattern += "-XXXXXX";
  // mkdtemp rewrites the trailing XXXXXX in place, so it gets a writable NUL-terminated copy of
  // the pattern.
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back('\0');
  // On failure path_ stays empty, which Created reports and the destructor skips.
  if (mkdtemp(path.data()) != nullptr) path_ = path.data();
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  if (path_.empty()) return;
  // Giving the owner full rights on the folder first lets remove_all delete it after a test took
  // them away; errors are ignored.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryFolder::File(std::string_view name) const {
  std::string file = path_;
  file += '/';
  file += name;
  return file;
}

std::vector<std::string> TemporaryFolder::EntryNames() const {
  std::vector<std::string> names;
  std::error_code error;
  // A folder that cannot be opened sets error and yields an empty list instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(path_, error)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

}  // namespace vorlane::test
