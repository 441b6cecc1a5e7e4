#!/usr/bin/env bash
# Builds the libFuzzer targets under fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-fuzz/) and runs each for SECONDS seconds from its corpus
# fuzz/corpus/<target>/, every core busy: as many targets side by side as there are cores, or one
# target in libFuzzer's fork mode over all cores when there are fewer targets than cores. What a run
# keeps goes to build-fuzz/corpus/<target>/, what it finds to build-fuzz/findings/<target>/.
# Afterwards libFuzzer's merge puts back into fuzz/corpus/<target>/ the smallest set of the
# inputs found so far that reaches every feature the named seeds do not (files named by their
# SHA-1; the named seeds and findings are never touched), at most FUZZ_CORPUS_MAX of them, so the
# next campaign starts where this one ended. Fails on any crash, leak, sanitizer report or broken
# invariant, on an input slower than 2 s and on memory over 2 GiB. Ends with one line:
# "fuzz: N targets, M runs, K findings" and the cores it used.
#
#   scripts/fuzz.sh SECONDS [TARGET...]     SECONDS 0 only runs the corpora through the targets
#   scripts/fuzz.sh --coverage [TARGET...]  line and branch coverage of the committed corpora
#
# A target is a fuzz/<target>_fuzzer.cpp with a corpus folder fuzz/corpus/<target>/.
# FUZZ_FLAGS adds libFuzzer flags to every run, e.g. FUZZ_FLAGS=-runs=10000000 stops a target after
# ten million inputs if that comes before SECONDS. FUZZ_CORES sets the cores to use (default: all),
# FUZZ_SIDE_BY_SIDE how many targets run at once (default: one per core; more than the cores lets a
# campaign give every target the same wall time in one round, each a share of the cores),
# FUZZ_BUILD_JOBS the build's parallelism (default: the number of cores), FUZZ_CORPUS_MAX the most
# merged inputs a corpus keeps (default 400).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

all_targets=()
for source in "$root"/fuzz/*_fuzzer.cpp; do
  target=$(basename "$source" _fuzzer.cpp)
  [ -d "$root/fuzz/corpus/$target" ] && all_targets+=("$target")
done

mode=fuzz
seconds=${1:-}
if [ "$seconds" = --coverage ]; then
  mode=coverage
elif ! [[ $seconds =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [TARGET...] | $0 --coverage [TARGET...]" >&2
  exit 2
fi
shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")
for target in "${targets[@]}"; do
  if [[ ! " ${all_targets[*]} " == *" $target "* ]]; then
    echo "fuzz: unknown target $target (known: ${all_targets[*]})" >&2
    exit 2
  fi
done
cores=${FUZZ_CORES:-$(nproc)}
slots=${FUZZ_SIDE_BY_SIDE:-$cores}
corpus_max=${FUZZ_CORPUS_MAX:-400}

bash "$root/scripts/install-deps.sh" || exit 1
source "$root/scripts/debian-release.sh"  # llvm_version: the release's clang and LLVM tools
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

# configure_and_build DIR SUFFIX CMAKE-ARGS...: builds <target>SUFFIX of every chosen target.
configure_and_build() {
  local build=$1 suffix=$2
  shift 2
  mkdir -p "$build"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER="clang-$llvm_version" -DCMAKE_CXX_COMPILER="clang++-$llvm_version" "${launcher[@]}" \
    -DVORLANE_BUILD_BENCH=OFF "$@" > "$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; echo "fuzz: configure failed"; exit 1; }
  local names=()
  for target in "${targets[@]}"; do names+=("$target$suffix"); done
  if ! cmake --build "$build" --parallel "${FUZZ_BUILD_JOBS:-$cores}" --target "${names[@]}"; then
    echo "fuzz: build failed"
    exit 1
  fi
}

# The committed corpora's line and branch coverage of the modules that take bytes from the web:
# the replays (no libFuzzer, the program's own limits) built with clang's source-based coverage.
coverage() {
  local build=$root/build-coverage
  local flags="-fprofile-instr-generate -fcoverage-mapping"
  configure_and_build "$build" _replay -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate"
  rm -rf "$build/profiles"
  mkdir -p "$build/profiles"
  local objects=() failed=0
  for target in "${targets[@]}"; do
    LLVM_PROFILE_FILE=$build/profiles/$target.profraw \
      "$build/fuzz/${target}_replay" "$root/fuzz/corpus/$target" || failed=1
    objects+=(-object "$build/fuzz/${target}_replay")
  done
  "llvm-profdata-$llvm_version" merge -sparse "$build"/profiles/*.profraw -o "$build/profiles/corpora.profdata" ||
    exit 1
  local sources=()
  # A module's sources: its folder and its internal/ folder, not its tests.
  mapfile -t sources < <(find "$root"/{web,encoding,regex,export,harvest} -maxdepth 2 \
                           -name '*.cpp' -not -path '*/tests/*' | sort)
  # The first -object is the binary, the rest are further objects of the same report.
  "llvm-cov-$llvm_version" report "${objects[@]:1}" -instr-profile="$build/profiles/corpora.profdata" \
    -show-region-summary=false -show-instantiation-summary=false "${sources[@]}" |
    sed "s|$root/||"
  echo "fuzz: coverage of ${#targets[@]} corpora (per-line view: llvm-cov-$llvm_version show" \
    "${objects[*]:1} -instr-profile=$build/profiles/corpora.profdata FILE)"
  exit "$failed"
}
[ "$mode" = coverage ] && coverage

build=$root/build-fuzz
configure_and_build "$build" _fuzzer -DVORLANE_SANITIZE=address,undefined -DVORLANE_BUILD_FUZZ=ON

symbolizer=$(command -v "llvm-symbolizer-$llvm_version" || command -v llvm-symbolizer || true)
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

# Inputs libFuzzer's merge put in a corpus are named by their SHA-1; seeds and findings by a word.
is_merged_name() { [[ $(basename "$1") =~ ^[0-9a-f]{40}$ ]]; }

# merge_back TARGET: the named seeds, and the fewest inputs (smallest first) of the corpus and of
# this run that reach every further feature, at most corpus_max of them.
merge_back() {
  local target=$1 corpus=$root/fuzz/corpus/$1 work=$build/corpus/$1
  local fresh=$build/merge/$target candidates=$build/merge/$target.candidates
  rm -rf "$fresh" "$candidates"
  mkdir -p "$fresh" "$candidates"
  for file in "$corpus"/*; do
    if is_merged_name "$file"; then cp "$file" "$candidates/"; else cp "$file" "$fresh/"; fi
  done
  local named
  named=$(find "$fresh" -type f | wc -l)
  "$build/fuzz/${target}_fuzzer" -merge=1 -timeout=2 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
    -max_len="$(max_len "$target")" "$fresh" "$candidates" "$build/corpus/$target" \
    > "$build/logs/$target.merge.log" 2>&1 || { echo "merge failed (log: $build/logs/$target.merge.log)"; return; }
  local merged=() before after
  mapfile -t merged < <(find "$fresh" -type f -regextype posix-extended -regex '.*/[0-9a-f]{40}' \
    -printf '%s %p\n' | sort -n | cut -d' ' -f2-)
  before=$(find "$corpus" -type f -regextype posix-extended -regex '.*/[0-9a-f]{40}' | wc -l)
  find "$corpus" -type f -regextype posix-extended -regex '.*/[0-9a-f]{40}' -delete
  for file in "${merged[@]:0:$corpus_max}"; do cp "$file" "$corpus/"; done
  after=$(find "$corpus" -type f | wc -l)
  local note=""
  [ ${#merged[@]} -gt "$corpus_max" ] && note=", $((${#merged[@]} - corpus_max)) largest left out"
  echo "corpus $after inputs ($named named, merged $before -> $((after - named))$note)"
}

# fuzz_target TARGET FORKS: one run, its line of figures in logs/TARGET.summary.
fuzz_target() {
  local target=$1 forks=$2
  local work=$build/corpus/$target findings=$build/findings/$target log=$build/logs/$target.log
  mkdir -p "$work" "$findings"
  local before
  before=$(find "$findings" -type f | wc -l)
  local flags=(-timeout=2 -rss_limit_mb=2048 -malloc_limit_mb=2048 -print_final_stats=1
               -max_len="$(max_len "$target")" -artifact_prefix="$findings/")
  [ -f "$root/fuzz/dictionaries/$target.dict" ] && flags+=(-dict="$root/fuzz/dictionaries/$target.dict")
  if [ "$seconds" -eq 0 ]; then
    flags+=(-runs=0)
  else
    flags+=(-max_total_time="$seconds")
    [ "$forks" -gt 1 ] && flags+=(-fork="$forks")
  fi
  local start=$SECONDS
  # shellcheck disable=SC2086 # FUZZ_FLAGS is a list of flags
  "$build/fuzz/${target}_fuzzer" "${flags[@]}" ${FUZZ_FLAGS:-} "$work" "$root/fuzz/corpus/$target" \
    > "$log" 2>&1
  local status=$? elapsed=$((SECONDS - start))
  local runs
  runs=$(stat_of 'stat::number_of_executed_units:' "$log")
  [ "$runs" -eq 0 ] && runs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#' || true)
  runs=${runs:-0}
  local found=$(($(find "$findings" -type f | wc -l) - before))
  # A failure that left no input behind (a crash while loading, a broken build) counts too.
  [ "$status" -ne 0 ] && [ "$found" -eq 0 ] && found=1
  local merge=""
  [ "$seconds" -gt 0 ] && merge="; $(merge_back "$target")"
  {
    echo "$runs $found"
    echo "$target: $runs runs, $((runs / (elapsed > 0 ? elapsed : 1))) exec/s on $forks core(s)," \
      "cov $(stat_of 'cov:' "$log"), ft $(stat_of 'ft:' "$log")," \
      "peak $(grep -q "stat::peak_rss_mb" "$log" && stat_of "stat::peak_rss_mb:" "$log" || echo "n/a (fork mode)") MB, $found findings$merge (log: $log)"
    if [ "$found" -gt 0 ]; then
      grep -E -m 5 'ERROR|broken invariant|Test unit written|SUMMARY' "$log" | sed 's/^/    /'
    fi
  } > "$build/logs/$target.summary"
}

mkdir -p "$build/logs"
# Every core busy: targets side by side, and libFuzzer's fork mode spreads a target over the
# cores that fewer targets than cores would leave idle.
forks=$((cores / ${#targets[@]}))
[ "$forks" -lt 1 ] && forks=1
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$slots" ]; then
    wait -n
    running=$((running - 1))
  fi
  fuzz_target "$target" "$forks" &
  running=$((running + 1))
done
wait

total_runs=0
total_findings=0
for target in "${targets[@]}"; do
  read -r runs found < "$build/logs/$target.summary"
  tail -n +2 "$build/logs/$target.summary"
  total_runs=$((total_runs + runs))
  total_findings=$((total_findings + found))
done

side_by_side=$((slots < ${#targets[@]} ? slots : ${#targets[@]}))
echo "fuzz: ${#targets[@]} targets, $total_runs runs, $total_findings findings" \
  "($cores cores: $side_by_side targets side by side, $forks fuzzing process(es) each)"
[ "$total_findings" -eq 0 ]
