// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>

#include "export/internal/byte_sink.h"

namespace vorlane::test {

// Passes the first `limit` bytes on to `inner`, then fails, like a disk that fills up.
class FailingSink final : public ByteSink {
 public:
  FailingSink(ByteSink& inner, std::size_t limit) : inner_(inner), limit_(limit) {}

  bool Write(const std::uint8_t* data, std::size_t size) override {
    const std::size_t room = limit_ - std::min(limit_, written_);
    const std::size_t passed = std::min(room, size);
    if (passed > 0 && !inner_.Write(data, passed)) return false;
    written_ += passed;
    return passed == size;
  }
  std::size_t Written() const { return written_; }

 private:
  ByteSink& inner_;
  std::size_t limit_;
  std::size_t written_ = 0;
};

}  // namespace vorlane::test
