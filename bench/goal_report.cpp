// SPDX-License-Identifier: MIT
#include "bench/goal_report.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace vorlane::bench {
namespace {

// A field stays on its line and in its column.
std::string OneField(std::string text) {
  // Each tab, newline or carriage return becomes a space, so "a\tb\n" comes out as "a b " and the
  // row keeps exactly five fields.
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// One write of the whole line, so that a row is never torn. A row that cannot be written ends the
// program with a failure: a goal missing from the table must not pass unseen.
void AppendLine(const char* path, const std::string& line) {
  // O_APPEND puts each write at the file's current end, so rows from several benchmark programs
  // appending to the same file follow one another; O_CREAT lets the first row create the file.
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  // A short write counts as a failure, the same as a failed open.
  const bool written =
      fd >= 0 && write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  if (fd >= 0) close(fd);
  if (!written) {
    std::fprintf(stderr, "the goal row could not be written to %s\n", path);
    std::exit(EXIT_FAILURE);
  }
}

}  // namespace

void ReportGoal(const GoalRow& row) {
  // The program's short name goes first, so rows from different benchmark programs stay apart in
  // one table.
  const std::string benchmark = std::string(program_invocation_short_name) + " " + row.benchmark;
  std::printf("Goal of %s: %s, baseline %s; goal %s: %s\n", benchmark.c_str(), row.figure.c_str(),
              row.baseline.c_str(), row.goal.c_str(), row.met ? "met" : "MISSED");
  std::fflush(stdout);
  // With the variable unset or empty, the row is only printed.
  if (const char* path = std::getenv(kGoalFileVariable); path != nullptr && *path != '\0') {
    AppendLine(path, OneField(benchmark) + '\t' + OneField(row.figure) + '\t' +
                         OneField(row.baseline) + '\t' + OneField(row.goal) + '\t' +
                         (row.met ? "yes" : "no") + '\n');
  }
}

GoalRow RatioAtMost(std::string benchmark, std::optional<double> figure,
                    std::string baselineBenchmark, std::optional<double> baseline,
                    std::string_view unit, double limit) {
  const std::string units(unit);
  // The defaults stand when a figure or baseline is missing, and met stays false.
  GoalRow row{.benchmark = std::move(benchmark),
              .figure = "no figure",
              .baseline = baselineBenchmark + ": no figure",
              .goal = Printed("<= %.2fx baseline", limit)};
  if (baseline) {
    row.baseline = Printed("%s %.2f %s", baselineBenchmark.c_str(), *baseline, units.c_str());
  }
  // A zero or negative baseline leaves the goal missed rather than dividing by it. For example,
  // figure 3.0 over baseline 2.5 gives "1.20x (3.00 us CPU per row)", met under a limit of 1.3.
  if (figure && baseline && *baseline > 0) {
    const double ratio = *figure / *baseline;
    row.figure = Printed("%.2fx (%.2f %s)", ratio, *figure, units.c_str());
    row.met = ratio <= limit;
  }
  return row;
}

GoalRow AtMost(std::string benchmark, std::optional<double> figure, std::string_view unit,
               double limit, std::string baseline) {
  const std::string units(unit);
  GoalRow row{.benchmark = std::move(benchmark),
              .figure = "no figure",
              .baseline = std::move(baseline),
              .goal = Printed("<= %g %s", limit, units.c_str())};
  if (figure) {
    row.figure = Printed("%.2f %s", *figure, units.c_str());
    row.met = *figure <= limit;
  }
  return row;
}

std::string Printed(const char* format, ...) {
  // vsnprintf cuts anything past 511 characters and always ends the text with a NUL.
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return text;
}

}  // namespace vorlane::bench
