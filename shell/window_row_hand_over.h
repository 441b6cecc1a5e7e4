// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "common/result_list.h"

namespace vorlane {

// Carries rows from the worker threads to the result list on the window's thread. Each row is
// inserted at the top with its three cells in one step, and the worker waits until that is done.
// Once the window has closed, every waiting worker is let go and later rows are dropped, so no
// worker can be left waiting at program end, even while the window's thread is joining workers.
// Workers hold it by shared pointer: it outlives the window.
class WindowRowHandOver final : public RowHandOver,
                                public std::enable_shared_from_this<WindowRowHandOver> {
 public:
  // `list` is changed only on the thread of `context`, which must stay alive until Close().
  static std::shared_ptr<WindowRowHandOver> Create(ResultList& list, QObject& context);

  void AddRowAtTop(const Text& column0, const Text& column1, const Text& column2) override;

  // Called on the window's thread when the window goes away: releases every waiting worker and
  // makes every later hand-over return at once without adding. Safe to call more than once.
  void Close();

  bool IsClosed() const;

 private:
  struct PendingRow;

  WindowRowHandOver(ResultList& list, QObject& context);
  bool OnWindowThread() const;
  void InsertAtTop(const Text& column0, const Text& column1, const Text& column2);
  void CarryOut(const std::shared_ptr<PendingRow>& row);

  mutable std::mutex mutex_;
  std::condition_variable rowDone_;
  bool closed_ = false;
  ResultList* list_;
  QObject* context_;
};

}  // namespace vorlane
