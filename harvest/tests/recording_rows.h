// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <ostream>
#include <vector>

#include "common/result_list.h"
#include "common/text_types.h"

namespace vorlane::test {

// Compared whole with the defaulted ==, so a test can match rows with EXPECT_EQ.
struct Row {
  Text column0;
  Text column1;
  Text column2;
  bool operator==(const Row&) const = default;
};

// Lets gtest print a row in a failed expectation, such as the per-row check on the seller's
// number.
inline std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "{" << row.column0 << " | " << row.column1 << " | " << row.column2 << "}";
}

// A result list that records the rows the workers hand over, top row first.
class RecordingRows : public RowHandOver {
 public:
  // Each new row goes to the front, so Rows() lists the newest first; waiters are woken only after
  // the lock is released.
  void AddRowAtTop(const Text& column0, const Text& column1, const Text& column2) override {
    {
      std::lock_guard lock(mutex_);
      rows_.push_front({column0, column1, column2});
    }
    added_.notify_all();
  }

  std::vector<Row> Rows() const {
    std::lock_guard lock(mutex_);
    return {rows_.begin(), rows_.end()};
  }

  std::size_t Count() const {
    std::lock_guard lock(mutex_);
    return rows_.size();
  }

  // Returns at once when `count` rows are already there; false when `timeout` passes with fewer.
  bool WaitForCount(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return added_.wait_for(lock, timeout, [&] { return rows_.size() >= count; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable added_;
  std::deque<Row> rows_;
};

}  // namespace vorlane::test
