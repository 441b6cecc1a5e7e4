// SPDX-License-Identifier: MIT
#include "harvest/worker_control.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <system_error>

#include "harvest/harvest_worker.h"

namespace vorlane {

namespace {

// The control block of the worker running on this thread; null on any other thread.
thread_local WorkerControl* currentWorker = nullptr;

}  // namespace

// On Linux the nice value belongs to the thread, not to the whole process.
void RunBelowNormalPriority() {
  const auto thread = static_cast<id_t>(gettid());
  // getpriority can return -1 as a real nice value, so errno, cleared first, tells a failure
  // apart; on failure the priority is left as it is.
  errno = 0;
  const int niceness = getpriority(PRIO_PROCESS, thread);
  // 19 is the highest nice value: a thread at 0 goes to 10, while one at 15 would reach 25 and is
  // held at 19.
  if (errno == 0) setpriority(PRIO_PROCESS, thread, std::min(niceness + kWorkerNiceness, 19));
}

WorkerControl::WorkerControl(std::shared_ptr<WorkerClock> clock) : clock_(std::move(clock)) {}

void WorkerControl::Pause() {
  std::lock_guard lock(mutex_);
  // A count already at INT_MAX stays there rather than overflowing.
  if (pauseCount_ < std::numeric_limits<int>::max()) ++pauseCount_;
}

void WorkerControl::Resume() {
  {
    std::lock_guard lock(mutex_);
    // At 0 nothing changes and no waiter is woken.
    if (pauseCount_ == 0) return;
    --pauseCount_;
  }
  // Waiters are woken even while other pauses remain; they recheck MayGoOn and sleep again.
  changed_.notify_all();
}

void WorkerControl::RequestStop() {
  {
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
  }
  changed_.notify_all();
}

bool WorkerControl::StopRequested() const {
  std::lock_guard lock(mutex_);
  return stopRequested_;
}

int WorkerControl::PauseCount() const {
  std::lock_guard lock(mutex_);
  return pauseCount_;
}

bool WorkerControl::SafePoint() {
  std::unique_lock lock(mutex_);
  // Blocks only while paused and not stopped; a stop releases it even with pauses outstanding.
  changed_.wait(lock, [this] { return MayGoOn(); });
  return stopRequested_;
}

bool WorkerControl::WaitSafely(std::chrono::milliseconds duration) {
  // The deadline is fixed at the start, and the first wait ends only on a stop or the deadline,
  // not on pauses, so paused time counts. A 300 ms wait that is paused throughout, with 600 ms
  // passing, goes straight to the second wait, which holds it until Resume and then returns false.
  const auto deadline = clock_->Now() + duration;
  std::unique_lock lock(mutex_);
  if (clock_->WaitUntil(lock, changed_, deadline, [this] { return stopRequested_; })) return true;
  changed_.wait(lock, [this] { return MayGoOn(); });
  return stopRequested_;
}

void WorkerControl::MarkFinished() {
  {
    std::lock_guard lock(mutex_);
    // Stored under the mutex so a WaitUntilFinished caller cannot check the flag and then miss the
    // notification; atomic so that HasFinished needs no lock.
    finished_.store(true, std::memory_order_release);
  }
  changed_.notify_all();
}

bool WorkerControl::HasFinished() const { return finished_.load(std::memory_order_acquire); }

bool WorkerControl::WaitUntilFinished(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return changed_.wait_until(lock, deadline, [this] { return HasFinished(); });
}

bool WorkerSafePoint() { return currentWorker != nullptr && currentWorker->SafePoint(); }

WorkerSafePointBinding::WorkerSafePointBinding(WorkerControl& control) : previous_(currentWorker) {
  currentWorker = &control;
}

WorkerSafePointBinding::~WorkerSafePointBinding() { currentWorker = previous_; }

WorkerThreads::~WorkerThreads() {
  StopAll();
  JoinAll();
}

std::shared_ptr<WorkerControl> WorkerThreads::Start(std::int32_t workerNumber,
                                                    std::shared_ptr<const HarvestContext> context) {
  auto control = std::make_shared<WorkerControl>(context->settings.clock);
  // Room first: a started thread must never be dropped unrecorded.
  threads_.reserve(threads_.size() + 1);
  try {
    // `context` moves into the thread, which holds it until HarvestWorker returns.
    std::thread thread([control, workerNumber, context = std::move(context)] {
      RunBelowNormalPriority();
      HarvestWorker(workerNumber, *control, *context);
      control->MarkFinished();
    });
    threads_.push_back({control, std::move(thread)});
  } catch (const std::system_error&) {
    return nullptr;
  }
  return control;
}

void WorkerThreads::ReapFinished() {
  // Unfinished workers move to the front; the finished ones after them are joined and dropped.
  const auto finished = std::partition(threads_.begin(), threads_.end(), [](const Worker& worker) {
    return !worker.control->HasFinished();
  });
  for (auto it = finished; it != threads_.end(); ++it) it->thread.join();
  threads_.erase(finished, threads_.end());
}

void WorkerThreads::StopAll() {
  for (Worker& worker : threads_) worker.control->RequestStop();
}

void WorkerThreads::JoinAll() {
  for (Worker& worker : threads_) worker.thread.join();
  threads_.clear();
}

bool WorkerThreads::JoinWithin(std::chrono::milliseconds grace) {
  // The end of the program: real time, whatever clock the workers' waits run on.
  const auto deadline = std::chrono::steady_clock::now() + grace;
  // One shared deadline means all the workers together wait at most `grace`, not `grace` each.
  for (const Worker& worker : threads_) worker.control->WaitUntilFinished(deadline);
  ReapFinished();
  const bool allJoined = threads_.empty();
  // Threads still running are detached, since a joinable std::thread destroyed by clear() would
  // end the program.
  for (Worker& worker : threads_) worker.thread.detach();
  threads_.clear();
  return allJoined;
}

}  // namespace vorlane
