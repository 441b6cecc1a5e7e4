// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

// The CPU clocks the benchmarks read their figures from, so that every figure of CPU time is
// taken the same way.
namespace vorlane::bench {

// CPU time used so far by the calling thread, and by the whole process (every thread of it).
std::chrono::nanoseconds ThreadCpuTime();
std::chrono::nanoseconds ProcessCpuTime();

double ThreadCpuSeconds();
double ProcessCpuSeconds();

// How often the process's threads have left the processor so far: to wait (voluntary context
// switches) and because they were taken off it before they were done (involuntary ones).
struct ContextSwitches {
  long waits = 0;
  long preemptions = 0;
};
ContextSwitches ProcessContextSwitches();

}  // namespace vorlane::bench
