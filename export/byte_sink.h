// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace vorlane
