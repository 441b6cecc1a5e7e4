// SPDX-License-Identifier: MIT
#include "export/internal/byte_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>

namespace vorlane {

namespace {
constexpr std::size_t kBufferSize = 1 << 16;
}  // namespace

FileSink::FileSink(int fd) : fd_(fd) { buffer_.reserve(kBufferSize); }

bool FileSink::Write(const std::uint8_t* data, std::size_t size) {
  if (failed_) return false;
  if (buffer_.size() + size <= kBufferSize) {
    buffer_.insert(buffer_.end(), data, data + size);
    return true;
  }
  if (!Flush()) return false;
  if (size >= kBufferSize) return WriteThrough(data, size);
  buffer_.insert(buffer_.end(), data, data + size);
  return true;
}

bool FileSink::Flush() {
  if (failed_) return false;
  const bool ok = WriteThrough(buffer_.data(), buffer_.size());
  buffer_.clear();
  return ok;
}

bool FileSink::WriteThrough(const std::uint8_t* data, std::size_t size) {
  while (size > 0 && !failed_) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      failed_ = true;
      break;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return !failed_;
}

namespace {

// Owns one open file descriptor.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Close(); }

  int Get() const { return fd_; }
  // Returns whether close succeeded. Afterwards fd_ is -1, so a second Close, including the
  // destructor's, does nothing and returns true.
  bool Close() {
    if (fd_ < 0) return true;
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    return ok;
  }

 private:
  int fd_;
};

// "." when the path has no slash; "out/a.xls" gives "out".
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A fresh hidden name beside the target; the same directory keeps the final rename atomic.
std::string TemporaryNameFor(const std::string& path, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  const auto ticks =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  // For "out/a.xls" the name is "out/.a.xls.<pid>.<n>.<ticks>.tmp". The counter separates names
  // within this process and the pid separates processes.
  return DirectoryOf(path) + "/." + BaseNameOf(path) + "." + std::to_string(::getpid()) + "." +
         std::to_string(counter.fetch_add(1) + attempt) + "." + std::to_string(ticks % 1000000) +
         ".tmp";
}

int CreateExclusive(const std::string& path, std::string& createdName) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    createdName = TemporaryNameFor(path, attempt);
    // O_EXCL refuses a name that already exists. Only that error leads to another name; any other
    // failure returns -1 at once. createdName is left holding the last name tried.
    const int fd = ::open(createdName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAndSync(int fd, const std::function<bool(ByteSink&)>& writeContent) {
  FileSink sink(fd);
  // A false from writeContent or a failed flush returns before fsync.
  if (!writeContent(sink) || !sink.Flush()) return false;
  // On disk before the rename, so a crash cannot leave an empty file under the real name.
  return ::fsync(fd) == 0;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path,
                           const std::function<bool(ByteSink&)>& writeContent) {
  // With no path or no writer nothing is created and the target is untouched.
  if (path.empty() || !writeContent) return false;
  std::string temporary;
  UniqueFd fd(CreateExclusive(path, temporary));
  if (fd.Get() < 0) return false;

  bool ok = false;
  // An exception from the writer counts as failure, so the temporary file is still removed below.
  try {
    ok = WriteAndSync(fd.Get(), writeContent);
  } catch (...) {
    ok = false;
  }
  // A failure reported by close fails the replacement too. The descriptor is closed before the
  // rename either way.
  ok = fd.Close() && ok;
  // The rename replaces `path` in one step, so it names either the old file or the complete new
  // one.
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  // After any failure only the temporary file is removed; the target keeps its old contents.
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace vorlane
