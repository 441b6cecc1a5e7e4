// SPDX-License-Identifier: MIT
#include "shell/address_opener.h"

#include <fstream>
#include <thread>

#include "shell/desktop_entry_command.h"
#include "common/desktop_launch.h"
#include "shell/process_output.h"

namespace vorlane {

namespace {

constexpr std::size_t kDesktopFileLimit = 1024 * 1024;

std::string DefaultWebPageHandlerId() {
  std::string id = ProcessOutput({"xdg-mime", "query", "default", "text/html"});
  const std::size_t end = id.find_first_of("\r\n");
  if (end != std::string::npos) id.resize(end);
  return id;
}

std::string ReadSmallFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string contents;
  char buffer[4096];
  while (file && contents.size() < kDesktopFileLimit) {
    file.read(buffer, sizeof buffer);
    contents.append(buffer, std::size_t(file.gcount()));
  }
  return contents;
}

}  // namespace

bool OpenWithWebPageHandler(const std::string& address) {
  const std::string desktopFile = FindDesktopFile(DefaultWebPageHandlerId(), XdgDataDirs());
  if (desktopFile.empty()) return false;
  const std::vector<std::string> argv =
      CommandForAddress(ExecLineOfDesktopEntry(ReadSmallFile(desktopFile)), address);
  return LaunchDetached(argv);
}

void OpenAddress(const std::string& address) {
  // xdg-open reports failure only by its exit status, which arrives on the launcher's waiting
  // thread; the fallback runs there too, so the window never waits for either.
  const bool started = OpenWithDesktop(address, [address](int exitStatus) {
    if (exitStatus != 0) OpenWithWebPageHandler(address);
  });
  if (!started) std::thread([address] { OpenWithWebPageHandler(address); }).detach();
}

}  // namespace vorlane
