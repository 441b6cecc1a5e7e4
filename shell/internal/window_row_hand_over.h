// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "common/result_list.h"

class QThread;

namespace vorlane {

class ResultListModel;

// Carries rows from the worker threads to the result list on the window's thread. Each row is
// inserted at the top with its three cells in one step, and the worker waits until that is done.
// Rows that arrive while the window's thread is busy are carried out together, on one wake-up.
// Once the window has closed, every waiting worker is let go and later rows are dropped, so no
// worker can be left waiting at program end, even while the window's thread is joining workers.
// Workers hold it by shared pointer: it outlives the window.
class WindowRowHandOver final : public RowHandOver,
                                public std::enable_shared_from_this<WindowRowHandOver> {
 public:
  // `list` is changed only on its own thread, and must stay alive until Close().
  static std::shared_ptr<WindowRowHandOver> Create(ResultListModel& list);

  void AddRowAtTop(const Text& column0, const Text& column1, const Text& column2) override;

  // Called on the window's thread when the window goes away: releases every waiting worker and
  // makes every later hand-over return at once without adding. Safe to call more than once.
  void Close();

  bool IsClosed() const;

 private:
  struct WaitingRow;

  explicit WindowRowHandOver(ResultListModel& list);
  bool OnWindowThread() const;
  void PostCarryOut();
  void CarryOutWaitingRows();
  void ReleaseWorkers(const std::vector<std::shared_ptr<WaitingRow>>& rows);

  QThread* const windowThread_;
  // Held shared while a request is posted to the list, and alone by Close().
  std::shared_mutex listAlive_;
  mutable std::mutex mutex_;
  bool closed_ = false;
  // Null once closed; changed under both locks, read under either.
  ResultListModel* list_;
  // Rows handed over and not yet carried out; their workers wait for them.
  std::vector<std::shared_ptr<WaitingRow>> waiting_;
  // Whether the window's thread has been asked to carry out the waiting rows and not yet begun.
  bool carryOutPosted_ = false;
};

}  // namespace vorlane
