// SPDX-License-Identifier: MIT
#include "export/spreadsheet_workbooks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace vorlane {

namespace {

// Device and inode name one file, so different path spellings, symlinks and hard links to it
// compare equal.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

// The identity of a regular file that can be opened for reading.
std::optional<FileIdentity> ReadableFile(const std::string& path) {
  // Opening proves readability; fstat on that descriptor checks the very file that opened.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  // A directory that opened fine is refused.
  if (!regular) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat info {};
  // An empty path, as an unsaved workbook has, gives no identity, so it never matches.
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

}  // namespace

SpreadsheetWorkbooks::SpreadsheetWorkbooks(std::shared_ptr<ApplicationState> state)
    : state_(std::move(state)) {}

int SpreadsheetWorkbooks::Count() const { return static_cast<int>(state_->workbooks.size()); }

std::shared_ptr<SpreadsheetWorkbook> SpreadsheetWorkbooks::Add() {
  // Not shown, having no path yet.
  auto workbook = SpreadsheetWorkbook::CreateNew();
  state_->workbooks.push_back(workbook);
  state_->activeWorkbook = workbook;
  return workbook;
}

std::shared_ptr<SpreadsheetWorkbook> SpreadsheetWorkbooks::FindOpen(const std::string& path) const {
  const auto wanted = IdentityOf(path);
  if (!wanted) return nullptr;
  // First match wins; a workbook whose file is gone gives no identity and is passed over.
  for (const auto& workbook : state_->workbooks) {
    const auto identity = IdentityOf(workbook->Path());
    if (identity && identity->device == wanted->device && identity->inode == wanted->inode) {
      return workbook;
    }
  }
  return nullptr;
}

std::shared_ptr<SpreadsheetWorkbook> SpreadsheetWorkbooks::Open(const std::string& path) {
  // Refused before any state changes, so the active workbook stays.
  if (!ReadableFile(path)) return nullptr;
  // A file already here, opened or saved, returns that workbook rather than a second entry.
  auto workbook = FindOpen(path);
  if (!workbook) {
    workbook = SpreadsheetWorkbook::CreateOpened(path);
    state_->workbooks.push_back(workbook);
  }
  state_->activeWorkbook = workbook;
  state_->ShowIfVisible(*workbook);
  return workbook;
}

}  // namespace vorlane
