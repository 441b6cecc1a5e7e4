#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole suite three ways: a normal build, a
# build under AddressSanitizer and UndefinedBehaviorSanitizer, and the threaded tests under
# ThreadSanitizer. Any failure or sanitizer report fails the run. The first two also replay every
# fuzzing corpus (fuzz/corpus/) through its target, the tests labelled "fuzz", so that nothing
# fuzzing found before comes back.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
source "$root/scripts/debian-release.sh"
# The build folders: build, build-asan and build-tsan, or under another name (scripts/debian13.sh
# keeps Debian 13's apart from Debian 12's in the same tree).
trees=${VORLANE_BUILD_PREFIX:-build}

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:suppressions=$root/scripts/asan.supp
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp

configure_and_build() {
  local dir=$1; shift
  cmake -S "$root" -B "$root/$dir" -G Ninja -DVORLANE_WERROR=ON "$@"
  cmake --build "$root/$dir" --parallel "$(nproc)" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
}

# Tests side by side, one per core: most of them wait on sockets, child processes or the window.
run_tests() {
  local dir=$1 timeout=$2; shift 2
  ctest --test-dir "$root/$dir" --output-on-failure --timeout "$timeout" --parallel "$(nproc)" "$@"
}

# Each step's heading, and the time the step before it took.
step_name=
step() {
  if [ -n "$step_name" ]; then echo "== $step_name took $((SECONDS - step_started)) s =="; fi
  step_name=$1
  step_started=$SECONDS
  if [ -n "$step_name" ]; then echo "== $step_name =="; fi
}

step "module directions"
bash "$root/scripts/check-deps.sh"
# The check must catch what it is for: each planted include fails it on its own.
planted_include_fails() {  # FOLDER INCLUDE-LINE
  local planted
  planted=$(mktemp -d)
  mkdir -p "$planted/$1" && echo "$2" > "$planted/$1/planted.cpp"
  if bash "$root/scripts/check-deps.sh" "$planted" 2>/dev/null; then
    echo "check-deps let a planted violation through: $2 in $1/" >&2; exit 1
  fi
  rm -rf "$planted"
}
planted_include_fails web '#include "harvest/collection_control.h"'  # against the directions
planted_include_fails harvest '#include "web/internal/http_layer.h"'  # another module's internals

step "format"
# The layout is clang-format 14's (the repository's .clang-format): any file it would change
# fails. Other versions lay out some constructs otherwise, so the check runs with that one only,
# and says so where it is missing (Debian 13 has none): the verdict is the one Debian 12 gives.
if command -v clang-format-14 >/dev/null; then
  find "$root" \( -path "$root/build*" -o -path "$root/.git" \
    -o -path "$root/testsupport/sheetjs/node_modules" \) -prune -o \( -name '*.cpp' -o -name '*.h' \) \
    -print0 | xargs -0 clang-format-14 --dry-run --Werror
else
  echo "format check SKIPPED: clang-format-14, which the repository is formatted with, is not" \
    "installed here (Debian $debian_release); Debian 12's run of this command checks the format."
fi

# The normal and ThreadSanitizer builds compile each target's files in batches (unity builds), which
# is quicker; the AddressSanitizer build compiles every file on its own, so that a file missing an
# include still fails there, and with clang, which compiles it with the sanitizers in little more
# than half the processor time GCC takes (harvest_listing_page_test.cpp: 3.1 s against 5.5 s,
# timed by hand) and keeps the code building with a second compiler. Every build keeps line tables
# only (-g1): all that a failure's or a report's stack needs.
# In the sanitizer builds each test program runs as a few processes, each on its share of the cases,
# instead of one process per case: starting one and checking it for leaks costs a tenth of a second
# or more (timed in CMakeLists.txt, at vorlane_add_test_shards).
line_tables=(-DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
shards=-DVORLANE_TEST_SHARDS=3
step "normal build"
configure_and_build "$trees" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD=ON "${line_tables[@]}"
step "normal tests"
run_tests "$trees" 300

step "AddressSanitizer + UndefinedBehaviorSanitizer build"
configure_and_build "$trees-asan" -DCMAKE_BUILD_TYPE=Debug -DVORLANE_SANITIZE=address,undefined \
  -DCMAKE_C_COMPILER="clang-$llvm_version" -DCMAKE_CXX_COMPILER="clang++-$llvm_version" \
  -DVORLANE_BUILD_BENCH=OFF "$shards" "${line_tables[@]}"
step "AddressSanitizer + UndefinedBehaviorSanitizer tests"
run_tests "$trees-asan" 600

step "ThreadSanitizer build (threaded tests)"
# In this build the shell label holds only the suites whose threads are ours: the row hand-over
# and the program as wired.
# The suites that only compute on one thread (sizes, reference tables, deep searches) are left to the
# other two builds: ThreadSanitizer has nothing to watch in them and slows them most.
BUILD_TARGETS="encoding_tests web_tests regex_tests harvest_tests shell_tests" configure_and_build "$trees-tsan" \
  -DCMAKE_BUILD_TYPE=Debug -DVORLANE_SANITIZE=thread -DVORLANE_BUILD_BENCH=OFF -DCMAKE_UNITY_BUILD=ON \
  "$shards" "${line_tables[@]}"
single_threaded='-UrlParts.*:LargeTexts.*:Utf16ConversionTest.*:UnmappableCharacterTest.*:TextSearchAgainstReference.*:MergeCookies.*:*EngineDeepBacktracking.*'
step "ThreadSanitizer tests"
GTEST_FILTER=$single_threaded run_tests "$trees-tsan" 600 -L "encoding|web|regex|harvest|shell"

step ""
echo "All tests passed."
