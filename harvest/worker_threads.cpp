// SPDX-License-Identifier: MIT
#include "harvest/worker_threads.h"

#include <algorithm>
#include <system_error>

namespace vorlane {

WorkerThreads::~WorkerThreads() {
  StopAll();
  JoinAll();
}

std::shared_ptr<WorkerControl> WorkerThreads::Start(std::int32_t workerNumber,
                                                    const HarvestContext& context) {
  auto control = std::make_shared<WorkerControl>();
  // Room first: a started thread must never be dropped unrecorded.
  threads_.reserve(threads_.size() + 1);
  // std::thread throws std::system_error when no thread can be started; nothing is then recorded
  // and nullptr comes back.
  try {
    // The thread owns a share of `control`, so the block outlives the recorded entry; MarkFinished
    // comes last so that ReapFinished can join without waiting on work.
    std::thread thread([control, workerNumber, &context] {
      HarvestWorker(workerNumber, *control, context);
      control->MarkFinished();
    });
    threads_.push_back({control, std::move(thread)});
  } catch (const std::system_error&) {
    return nullptr;
  }
  return control;
}

void WorkerThreads::ReapFinished() {
  const auto finished = std::partition(threads_.begin(), threads_.end(), [](const Worker& worker) {
    return !worker.control->HasFinished();
  });
  // Finished threads sit after the partition point; the order of the ones left is not kept.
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

}  // namespace vorlane
