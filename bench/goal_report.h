// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The one way a benchmark reports a goal: its figure beside the baseline measured in the same run,
// the goal the figure is held to, and whether it meets it. scripts/bench.sh gathers the rows of
// every benchmark program into one table and fails when a goal is missed.
namespace vorlane::bench {

// The environment variable that names the file rows are appended to.
inline constexpr char kGoalFileVariable[] = "VORLANE_BENCH_GOALS";

struct GoalRow {
  std::string benchmark;  // as the program registers it; the program's name is put before it
  std::string figure;
  std::string baseline;
  std::string goal;
  bool met = false;  // a figure that could not be measured meets no goal
};

// Prints the row; when kGoalFileVariable names a file, also appends it there as one line of
// tab-separated fields: program and benchmark, figure, baseline, goal, "yes" or "no".
void ReportGoal(const GoalRow& row);

// A goal that holds a figure to at most `limit` times its baseline, both amounts in `unit` ("us
// CPU per row"). A figure or baseline that could not be measured (none) misses the goal.
GoalRow RatioAtMost(std::string benchmark, std::optional<double> figure,
                    std::string baselineBenchmark, std::optional<double> baseline,
                    std::string_view unit, double limit);

// A goal that holds a figure in `unit` ("ms", "MiB") to at most `limit`, beside `baseline`. A
// figure that could not be measured (none) misses it.
GoalRow AtMost(std::string benchmark, std::optional<double> figure, std::string_view unit,
               double limit, std::string baseline);

// printf's formatting, for the rows' texts.
std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vorlane::bench
