// SPDX-License-Identifier: MIT
#include "shell/internal/window_row_hand_over.h"

#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <utility>

#include "common/text_types.h"
#include "shell/internal/result_list_model.h"

namespace vorlane {

struct WindowRowHandOver::WaitingRow {
  ResultListModel::Row cells;
  bool done = false;
  std::condition_variable doneChanged;
};

std::shared_ptr<WindowRowHandOver> WindowRowHandOver::Create(ResultListModel& list) {
  return std::shared_ptr<WindowRowHandOver>(new WindowRowHandOver(list));
}

WindowRowHandOver::WindowRowHandOver(ResultListModel& list)
    : windowThread_(list.thread()), list_(&list) {}

// The cells are copied here, on the worker's thread, and moved into the list on the window's:
// the window's share of a row does not grow with the length of its cells.
void WindowRowHandOver::AddRowAtTop(const Text& column0, const Text& column1, const Text& column2) {
  auto row = std::make_shared<WaitingRow>();
  // A Text ends at its first zero byte.
  row->cells = {Text(UpToFirstZero(column0)), Text(UpToFirstZero(column1)),
                Text(UpToFirstZero(column2))};
  if (OnWindowThread()) {
    // Waiting for our own thread would never end: the row goes in here and now.
    if (!IsClosed()) list_->InsertRowAtTop(std::move(row->cells));
    return;
  }
  std::unique_lock lock(mutex_);
  if (closed_) return;
  waiting_.push_back(row);
  // One request carries out every row waiting when it runs: a worker whose row joins rows
  // already waiting does not wake the window's thread again.
  const bool wake = !std::exchange(carryOutPosted_, true);
  lock.unlock();
  if (wake) PostCarryOut();
  lock.lock();
  row->doneChanged.wait(lock, [&] { return row->done; });
}

// Posted outside the queue's lock, so that the window's thread does not wait for it while the
// request is being posted; the shared lock keeps Close() from taking the list away meanwhile.
// Should the list go before the request runs, Qt drops the request with it.
void WindowRowHandOver::PostCarryOut() {
  std::shared_lock listAlive(listAlive_);
  if (list_ == nullptr) return;  // closed: every waiting row has been let go
  QMetaObject::invokeMethod(
      list_, [self = shared_from_this()] { self->CarryOutWaitingRows(); }, Qt::QueuedConnection);
}

void WindowRowHandOver::Close() {
  std::vector<std::shared_ptr<WaitingRow>> rows;
  {
    std::unique_lock listAlive(listAlive_);
    std::lock_guard lock(mutex_);
    closed_ = true;
    list_ = nullptr;
    rows.swap(waiting_);
  }
  ReleaseWorkers(rows);
}

bool WindowRowHandOver::IsClosed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

bool WindowRowHandOver::OnWindowThread() const { return QThread::currentThread() == windowThread_; }

// Runs on the window's thread, which is also the only one that closes: the list cannot go away
// in the middle, and rows taken out here are not released by Close(). The lock is not held while
// the list changes.
void WindowRowHandOver::CarryOutWaitingRows() {
  std::vector<std::shared_ptr<WaitingRow>> rows;
  ResultListModel* list = nullptr;
  {
    std::lock_guard lock(mutex_);
    carryOutPosted_ = false;
    rows.swap(waiting_);
    list = list_;
  }
  if (list == nullptr) return;
  for (const auto& row : rows) list->InsertRowAtTop(std::move(row->cells));
  ReleaseWorkers(rows);
}

// Each worker is woken after the lock is let go, so that it does not wake only to wait for the
// lock; the shared row keeps its condition alive until then.
void WindowRowHandOver::ReleaseWorkers(const std::vector<std::shared_ptr<WaitingRow>>& rows) {
  {
    std::lock_guard lock(mutex_);
    for (const auto& row : rows) row->done = true;
  }
  for (const auto& row : rows) row->doneChanged.notify_one();
}

}  // namespace vorlane
