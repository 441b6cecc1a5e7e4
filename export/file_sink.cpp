// SPDX-License-Identifier: MIT
#include "export/file_sink.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vorlane {

namespace {
constexpr std::size_t kBufferSize = 1 << 16;
}  // namespace

FileSink::FileSink(int fd) : fd_(fd) { buffer_.reserve(kBufferSize); }

// Data that fits joins the buffer. Otherwise the buffer is flushed first; a piece of kBufferSize
// or more then goes straight to the descriptor, and a smaller one starts the empty buffer. For
// example, 60000 buffered plus 10000 more writes the 60000 and buffers the 10000.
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
  // The buffer is emptied even after a failed write; failed_ already makes every later call false.
  buffer_.clear();
  return ok;
}

bool FileSink::WriteThrough(const std::uint8_t* data, std::size_t size) {
  while (size > 0 && !failed_) {
    const ssize_t written = ::write(fd_, data, size);
    // A write interrupted by a signal is retried. Zero or any other error marks the sink failed
    // for good, and short writes loop on the rest.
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

}  // namespace vorlane
