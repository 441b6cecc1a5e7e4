#!/usr/bin/env bash
# Builds the benchmarks in Release (build-bench/) and runs each one; every benchmark reports its
# figure beside a baseline measured in the same run. Extra arguments go to every benchmark, e.g.
# --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build-bench" --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
for bench in "$root"/build-bench/bench/*_bench; do
  echo "== $(basename "$bench") =="
  "$bench" "$@"
done
