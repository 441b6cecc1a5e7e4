// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/text_types.h"

namespace vorlane {

// Where a writer puts its bytes. Writers take a sink rather than a file so that a test can hand
// them one that fails part-way.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Appends `size` bytes. Returns false when they could not all be taken; a sink that has failed
  // once keeps failing.
  virtual bool Write(const std::uint8_t* data, std::size_t size) = 0;
  bool Write(const Bytes& bytes) { return Write(bytes.data(), bytes.size()); }
};

// Collects everything in memory.
class MemorySink final : public ByteSink {
 public:
  bool Write(const std::uint8_t* data, std::size_t size) override {
    bytes_.insert(bytes_.end(), data, data + size);
    return true;
  }
  const Bytes& Contents() const { return bytes_; }

 private:
  Bytes bytes_;
};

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

// Has `writeContent` write a new file into a temporary file beside `path`, then renames it over
// `path`. When anything fails the temporary file is removed and whatever was at `path` stays as
// it was: a half-written file never takes the place of a good one.
bool ReplaceFileAtomically(const std::string& path,
                           const std::function<bool(ByteSink& sink)>& writeContent);

}  // namespace vorlane
