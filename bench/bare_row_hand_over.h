// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vorlane::bench {

// The least a synchronous hand-over of rows costs, with nothing but the standard library: threads
// hand a row of three cells to one taking thread and each waits until its row is at the top of a
// plain deque. Rows that wait together are taken on one wake, and the taking thread is woken only
// when the first of them arrives, as the window does it.
class BareRowHandOver {
 public:
  using Row = std::array<std::string, 3>;

  // On a handing thread: returns once the row has been taken.
  void Hand(Row row);

  // On the taking thread: takes rows until Close(), then is ready to take again.
  void TakeUntilClosed();

  // Ends the current TakeUntilClosed() once every row handed before it has been taken.
  void Close();

  std::size_t RowCount() const { return rows_.size(); }  // the taking thread's

 private:
  struct WaitingRow {
    Row cells;
    bool done = false;
    std::condition_variable doneChanged;
  };

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::shared_ptr<WaitingRow>> waiting_;
  bool closed_ = false;
  std::deque<Row> rows_;
};

}  // namespace vorlane::bench
