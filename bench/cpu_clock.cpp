// SPDX-License-Identifier: MIT
#include "bench/cpu_clock.h"

#include <sys/resource.h>
#include <time.h>

namespace vorlane::bench {
namespace {

std::chrono::nanoseconds Read(clockid_t clock) {
  // `now` is zeroed first, so a failed clock read yields zero.
  timespec now{};
  clock_gettime(clock, &now);
  // Seconds and nanoseconds are summed into one count: 2 s and 500 ns give 2,000,000,500 ns.
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

double Seconds(std::chrono::nanoseconds time) {
  return std::chrono::duration<double>(time).count();
}

}  // namespace

std::chrono::nanoseconds ThreadCpuTime() { return Read(CLOCK_THREAD_CPUTIME_ID); }
std::chrono::nanoseconds ProcessCpuTime() { return Read(CLOCK_PROCESS_CPUTIME_ID); }

double ThreadCpuSeconds() { return Seconds(ThreadCpuTime()); }
double ProcessCpuSeconds() { return Seconds(ProcessCpuTime()); }

// With RUSAGE_SELF, the counts cover every thread of the process. ru_nvcsw counts the voluntary
// switches and ru_nivcsw the involuntary ones.
ContextSwitches ProcessContextSwitches() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return {usage.ru_nvcsw, usage.ru_nivcsw};
}

}  // namespace vorlane::bench
