#!/usr/bin/env bash
# Holds the one-way dependencies between modules: fails when a file includes a header of a module
# that its own module may not depend on, includes another module's internal header, includes the
# test-support library from product code, or includes Qt outside the window's module.
#
# A module's API is the headers in its folder (<module>/<name>.h); those in <module>/internal/ are
# for the module itself and its tests. The white-box tools are the one exception: fuzz/ and bench/
# drive and measure routines inside the modules (the HTTP response's parser, the regex engines, the
# .xls writer), so they may include internal headers of the modules they may depend on.
#   bash scripts/check-deps.sh [ROOT]     (ROOT defaults to the repository)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# What each folder may include besides itself. The lists are closed under the directions
# shell -> harvest, export; harvest -> web, encoding, regex; regex -> encoding; export -> encoding;
# common below all. testsupport is for tests, benchmarks, fuzz tools and the demo site only.
declare -A allowed=(
  [common]=""
  [testsupport]="common"
  [encoding]="common"
  [web]="common"
  [regex]="common encoding"
  [harvest]="common web encoding regex"
  [export]="common encoding"
  [shell]="common web encoding regex harvest export"
  [tools]="common web encoding regex harvest testsupport"
  [fuzz]="common web encoding regex harvest export tools testsupport"
  [bench]="common web encoding regex harvest export shell tools testsupport"
)
# Folders whose files may include Qt.
qt_folders=" shell bench "
# Folders whose files may include other modules' internal headers.
white_box_folders=" fuzz bench "

violations=0
report() {
  echo "check-deps: $1" >&2
  violations=$((violations + 1))
}

while IFS= read -r -d '' file; do
  rel=${file#"$root"/}
  folder=${rel%%/*}
  [[ -v allowed[$folder] ]] || continue
  may="$folder ${allowed[$folder]}"
  # A module's tests may also use the test-support library and the developer tools.
  [[ $rel == */tests/* ]] && may="$may testsupport tools"
  while IFS=: read -r line target; do
    if [[ $target =~ ^\"([a-z_]+)/ ]]; then
      dep=${BASH_REMATCH[1]}
      [[ -v allowed[$dep] ]] || continue  # a library's header, such as "gtest/gtest.h"
      [[ " $may " == *" $dep "* ]] || report "$rel:$line includes $target: $folder may not depend on $dep"
      if [[ $target == \"$dep/internal/* && $folder != "$dep" &&
            $white_box_folders != *" $folder "* ]]; then
        report "$rel:$line includes $target: only $dep/, fuzz/ and bench/ use its internal headers"
      fi
    elif [[ $target =~ ^\<Q[A-Za-z]*(/|\>) && $qt_folders != *" $folder "* ]]; then
      report "$rel:$line includes $target: only shell/ uses Qt"
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" |
           sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]+([<"][^>"]+[>"]).*/\1:\2/')
done < <(find "$root" -path "$root/build*" -prune -o -path "$root/.git" -prune -o \
           \( -name '*.h' -o -name '*.cpp' \) -print0)

if ((violations > 0)); then
  echo "check-deps: $violations include(s) against the module directions or surfaces" >&2
  exit 1
fi
echo "check-deps: every include follows the module directions and surfaces"
