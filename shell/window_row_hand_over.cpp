// SPDX-License-Identifier: MIT
#include "shell/window_row_hand_over.h"

#include <QMetaObject>
#include <QThread>

namespace vorlane {

struct WindowRowHandOver::PendingRow {
  Text cells[3];
  bool done = false;
};

std::shared_ptr<WindowRowHandOver> WindowRowHandOver::Create(ResultList& list, QObject& context) {
  return std::shared_ptr<WindowRowHandOver>(new WindowRowHandOver(list, context));
}

WindowRowHandOver::WindowRowHandOver(ResultList& list, QObject& context)
    : list_(&list), context_(&context) {}

void WindowRowHandOver::AddRowAtTop(const Text& column0, const Text& column1, const Text& column2) {
  if (OnWindowThread()) {
    // Waiting for our own thread would never end: the row goes in here and now.
    if (!IsClosed()) InsertAtTop(column0, column1, column2);
    return;
  }
  auto row = std::make_shared<PendingRow>(PendingRow{{column0, column1, column2}});
  std::unique_lock lock(mutex_);
  if (closed_) return;
  // Posted under the lock: Close() cannot slip in between, so the context is still alive here.
  // Should the context go before the event runs, Qt drops the event with it.
  QMetaObject::invokeMethod(
      context_, [self = shared_from_this(), row] { self->CarryOut(row); }, Qt::QueuedConnection);
  rowDone_.wait(lock, [&] { return row->done || closed_; });
}

void WindowRowHandOver::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    list_ = nullptr;
    context_ = nullptr;
  }
  rowDone_.notify_all();
}

bool WindowRowHandOver::IsClosed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

bool WindowRowHandOver::OnWindowThread() const {
  std::lock_guard lock(mutex_);
  return context_ != nullptr && context_->thread() == QThread::currentThread();
}

// Runs on the window's thread, which is also the only one that closes: the list cannot go away
// in the middle. The lock is not held while the list changes, since the view reacts at once.
void WindowRowHandOver::CarryOut(const std::shared_ptr<PendingRow>& row) {
  if (IsClosed()) return;
  InsertAtTop(row->cells[0], row->cells[1], row->cells[2]);
  {
    std::lock_guard lock(mutex_);
    row->done = true;
  }
  rowDone_.notify_all();
}

void WindowRowHandOver::InsertAtTop(const Text& column0, const Text& column1, const Text& column2) {
  ResultList* list = nullptr;
  {
    std::lock_guard lock(mutex_);
    list = list_;
  }
  if (list == nullptr || list->InsertRow(0) != 0) return;
  list->SetCellText(0, 0, column0);
  list->SetCellText(0, 1, column1);
  list->SetCellText(0, 2, column2);
}

}  // namespace vorlane
