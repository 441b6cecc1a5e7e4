// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

namespace vorlane {

// Where a search's budget takes its time from. The program reads the searching thread's CPU
// clock; tests put in its place a clock that moves only as they say, so that a budget runs out
// at a place they choose and never because a slow build spent it.
class SearchClock {
 public:
  virtual ~SearchClock() = default;

  // CPU time the searching thread has used.
  virtual std::chrono::nanoseconds CpuTime() const = 0;
  // A clock that runs no slower than CpuTime and is cheap to read: the budget reads CpuTime only
  // once this one says that the budget could be spent.
  virtual std::chrono::nanoseconds CoarseTime() const = 0;
};

// The calling thread's CPU clock, with the monotonic coarse clock (no system call) beside it.
const SearchClock& ThreadCpuClock();

// The work one search may do, as time on its clock: the whole global loop of one Execute or
// Replace draws on it, inside each engine call as well as across them. CPU time, not time on the
// wall, so that a busy machine does not fail a search that did little.
class SearchBudget {
 public:
  SearchBudget(std::chrono::nanoseconds limit, const SearchClock& clock);

  // Whether the whole budget has gone since construction. Asked at every start position, so it
  // reads the coarse clock until that says the budget could be spent.
  bool Spent();

 private:
  const SearchClock& clock_;
  std::chrono::nanoseconds limit_;
  std::chrono::nanoseconds cpuAtStart_;
  std::chrono::nanoseconds nextLook_;  // on the coarse clock: no need to look before this
  bool spent_ = false;
};

}  // namespace vorlane
