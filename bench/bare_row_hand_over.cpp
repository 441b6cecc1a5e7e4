// SPDX-License-Identifier: MIT
#include "bench/bare_row_hand_over.h"

#include <utility>

namespace vorlane::bench {

void BareRowHandOver::Hand(Row row) {
  auto waiting = std::make_shared<WaitingRow>();
  waiting->cells = std::move(row);
  std::unique_lock lock(mutex_);
  waiting_.push_back(waiting);
  const bool wake = waiting_.size() == 1;
  lock.unlock();
  if (wake) arrived_.notify_one();
  lock.lock();
  waiting->doneChanged.wait(lock, [&] { return waiting->done; });
}

void BareRowHandOver::TakeUntilClosed() {
  std::vector<std::shared_ptr<WaitingRow>> taken;
  std::unique_lock lock(mutex_);
  for (;;) {
    arrived_.wait(lock, [&] { return !waiting_.empty() || closed_; });
    if (waiting_.empty()) break;
    taken.swap(waiting_);
    lock.unlock();
    for (const auto& row : taken) rows_.push_front(std::move(row->cells));
    lock.lock();
    for (const auto& row : taken) row->done = true;
    lock.unlock();
    // Woken after the lock is let go, so that a handing thread does not wake only to wait for
    // it; the shared row keeps its condition alive until then.
    for (const auto& row : taken) row->doneChanged.notify_one();
    taken.clear();
    lock.lock();
  }
  closed_ = false;
}

void BareRowHandOver::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  arrived_.notify_one();
}

}  // namespace vorlane::bench
