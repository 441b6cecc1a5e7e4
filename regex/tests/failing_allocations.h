// SPDX-License-Identifier: MIT
#pragma once

namespace vorlane {

// Runs the calling thread out of memory for as long as it lives: from the `after`-th allocation
// by operator new on (counting from 0), every one throws std::bad_alloc. Other threads, and
// the thread once it is gone, allocate as usual. The test program replaces operator new and
// delete for this.
class FailingAllocations {
 public:
  explicit FailingAllocations(int after);
  ~FailingAllocations();
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;

  // Whether an allocation has been refused.
  bool Refused() const;
};

}  // namespace vorlane
