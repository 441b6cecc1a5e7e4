// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "export/byte_sink.h"

namespace vorlane {

// A buffered sink over a file descriptor it does not own. Nothing is known to be on disk until
// Flush() has returned true.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(int fd);
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  bool Write(const std::uint8_t* data, std::size_t size) override;
  bool Flush();

 private:
  bool WriteThrough(const std::uint8_t* data, std::size_t size);

  int fd_;
  bool failed_ = false;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace vorlane
