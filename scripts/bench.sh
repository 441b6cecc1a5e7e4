#!/usr/bin/env bash
# Builds the benchmarks in Release (build-bench/) and runs each one; every benchmark reports its
# figure beside a baseline measured in the same run. The goals the benchmarks hold their figures
# to come back as rows (bench/goal_report.h, through the file named in VORLANE_BENCH_GOALS), shown
# in one table at the end. Fails when a goal is missed or a benchmark program fails.
# Extra arguments go to every benchmark, e.g.
# --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build-bench" --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
export VORLANE_BENCH_GOALS="$root/build-bench/goals.tsv"
: >"$VORLANE_BENCH_GOALS"

failed=()
for bench in "$root"/build-bench/bench/*_bench; do
  echo "== $(basename "$bench") =="
  "$bench" "$@" || failed+=("$(basename "$bench")")
done

# One row a goal: benchmark, figure, baseline, goal, met (tab-separated fields).
echo
echo "== goals =="
awk -F'\t' '
  BEGIN { split("benchmark figure baseline goal met", title, " ") }
  { rows[NR] = $0; for (i = 1; i <= 5; ++i) if (length($i) > width[i]) width[i] = length($i) }
  END {
    for (i = 1; i <= 5; ++i) if (length(title[i]) > width[i]) width[i] = length(title[i])
    line(title[1], title[2], title[3], title[4], title[5])
    for (r = 1; r <= NR; ++r) { split(rows[r], f, "\t"); line(f[1], f[2], f[3], f[4], f[5]) }
  }
  function line(a, b, c, d, e) {
    printf "%-*s  %-*s  %-*s  %-*s  %s\n", width[1], a, width[2], b, width[3], c, width[4], d, e
  }' "$VORLANE_BENCH_GOALS"

status=0
missed=$(awk -F'\t' '$5 != "yes"' "$VORLANE_BENCH_GOALS" | wc -l)
reported=$(wc -l <"$VORLANE_BENCH_GOALS")
echo
if ((missed > 0)); then
  echo "$missed of $reported goals missed"
  status=1
else
  echo "all $reported goals met"
fi
if ((${#failed[@]} > 0)); then
  echo "benchmark programs that failed: ${failed[*]}"
  status=1
fi
# Without arguments every benchmark ran: a run that reports no goal at all went wrong.
if ((reported == 0 && $# == 0)); then
  echo "no goal was reported"
  status=1
fi
exit "$status"
