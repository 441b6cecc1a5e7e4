#!/usr/bin/env bash
# Builds every libFuzzer target under fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-fuzz/), then runs each for SECONDS seconds, one at a time,
# in a single process, starting from its seeds in fuzz/corpus/<target>/. New inputs the fuzzer
# keeps go to build-fuzz/corpus/<target>/, whatever it finds to build-fuzz/findings/<target>/.
# Fails on any crash, leak, sanitizer report or broken invariant, on an input slower than 2 s and
# on memory over 2 GiB. Ends with one line: "fuzz: N targets, M runs, K findings".
#
#   scripts/fuzz.sh SECONDS [TARGET...]   SECONDS 0 only runs the corpora through the targets
#
# FUZZ_FLAGS adds libFuzzer flags to every run, e.g. FUZZ_FLAGS=-runs=10000000 stops a target
# after ten million inputs if that comes before SECONDS. FUZZ_BUILD_JOBS sets the build's
# parallelism (default: the number of processors).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
all_targets=(text_ops url_cookies code_page regex regex_engines xls_writer http_data harvest)

seconds=${1:-}
if ! [[ $seconds =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [TARGET...]" >&2
  exit 2
fi
shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")
for target in "${targets[@]}"; do
  if [ ! -d "$root/fuzz/corpus/$target" ]; then
    echo "fuzz: unknown target $target (known: ${all_targets[*]})" >&2
    exit 2
  fi
done

bash "$root/scripts/install-deps.sh" || exit 1
build=$root/build-fuzz
mkdir -p "$build"
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 "${launcher[@]}" \
  -DVORLANE_SANITIZE=address,undefined -DVORLANE_BUILD_FUZZ=ON -DVORLANE_BUILD_BENCH=OFF \
  > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; echo "fuzz: configure failed"; exit 1; }
fuzzers=()
for target in "${targets[@]}"; do fuzzers+=("${target}_fuzzer"); done
if ! cmake --build "$build" --parallel "${FUZZ_BUILD_JOBS:-$(nproc)}" --target "${fuzzers[@]}"; then
  echo "fuzz: build failed"
  exit 1
fi

symbolizer=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)
export ASAN_OPTIONS=detect_leaks=1:suppressions=$root/scripts/asan.supp${symbolizer:+:external_symbolizer_path=$symbolizer}
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The longest input each target takes: pages and responses need more room than a pattern.
max_len() {
  case $1 in
    http_data | harvest) echo 16384 ;;
    code_page) echo 8192 ;;
    *) echo 4096 ;;
  esac
}

# The last value of a libFuzzer statistic in a log, 0 when it is missing.
stat_of() { grep -o "$1 *[0-9]*" "$2" | tail -1 | grep -o '[0-9]*$' || echo 0; }

total_runs=0
total_findings=0
for target in "${targets[@]}"; do
  work=$build/corpus/$target
  findings=$build/findings/$target
  log=$build/logs/$target.log
  mkdir -p "$work" "$findings" "$build/logs"
  before=$(find "$findings" -type f | wc -l)
  flags=(-timeout=2 -rss_limit_mb=2048 -malloc_limit_mb=2048 -print_final_stats=1
         -max_len="$(max_len "$target")" -artifact_prefix="$findings/")
  [ -f "$root/fuzz/dictionaries/$target.dict" ] && flags+=(-dict="$root/fuzz/dictionaries/$target.dict")
  if [ "$seconds" -eq 0 ]; then
    flags+=(-runs=0)
  else
    flags+=(-max_total_time="$seconds")
  fi
  # shellcheck disable=SC2086 # FUZZ_FLAGS is a list of flags
  "$build/fuzz/${target}_fuzzer" "${flags[@]}" ${FUZZ_FLAGS:-} "$work" "$root/fuzz/corpus/$target" \
    > "$log" 2>&1
  status=$?
  runs=$(stat_of 'stat::number_of_executed_units:' "$log")
  [ "$runs" -eq 0 ] && runs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#' || true)
  runs=${runs:-0}
  found=$(($(find "$findings" -type f | wc -l) - before))
  # A failure that left no input behind (a crash while loading, a broken build) counts too.
  [ "$status" -ne 0 ] && [ "$found" -eq 0 ] && found=1
  echo "$target: $runs runs, $(stat_of 'stat::average_exec_per_sec:' "$log") exec/s," \
    "cov $(stat_of 'cov:' "$log"), ft $(stat_of 'ft:' "$log"), $found findings (log: $log)"
  if [ "$found" -gt 0 ]; then
    grep -E -m 5 'ERROR|broken invariant|Test unit written|SUMMARY' "$log" | sed 's/^/    /'
  fi
  total_runs=$((total_runs + runs))
  total_findings=$((total_findings + found))
done

echo "fuzz: ${#targets[@]} targets, $total_runs runs, $total_findings findings"
[ "$total_findings" -eq 0 ]
