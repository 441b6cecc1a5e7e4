#!/usr/bin/env bash
# Builds the Debian package from a build folder, checks what it holds and what its control fields
# say, has lintian check it (any tag fails), validates its desktop entry and AppStream metadata as
# installed, then unpacks it and runs the unpacked program on a virtual X screen: its window must
# come up as the desktop entry's, with its icon, and close on Esc. Run as root, it also installs
# the package with dpkg on the Debian at hand (its Depends must all be that release's installed
# packages) and removes and purges it, leaving none of its files.
#
# Usage: package_test.sh BUILD_DIR VERSION CPACK LISTING_HOST
# Qt's offscreen platform takes no input from outside the process, so the window runs on Xvfb
# (a screen in memory) through Qt's X11 platform, where xdotool types a real Esc key.
set -euo pipefail

build=$1
version=$2
cpack=$3
listing_host=$4
app_id=example.vorlane.Vorlane

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

work=$(mktemp -d)
program_pid=
xvfb_pid=
installed=
# Ends what the test started and keeps the test's own exit status.
cleanup() {
  local status=$?
  set +e
  [ -n "$installed" ] && dpkg --purge vorlane >/dev/null 2>&1
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null; wait "$program_pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

build_package() {
  "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack did not build the package"; }
  deb="$work/out/vorlane_${version}_$(dpkg --print-architecture).deb"
  [ -f "$deb" ] || { ls -l "$work/out" >&2; fail "no $(basename "$deb")"; }
}

# Exactly the program, its desktop files and its documents, owned by root, with the usual modes.
check_contents() {
  local expected actual size
  expected="-rwxr-xr-x ./usr/bin/vorlane
-rw-r--r-- ./usr/share/man/man1/vorlane.1.gz
-rw-r--r-- ./usr/share/doc/vorlane/copyright
-rw-r--r-- ./usr/share/doc/vorlane/changelog.gz
-rw-r--r-- ./usr/share/applications/$app_id.desktop
-rw-r--r-- ./usr/share/metainfo/$app_id.metainfo.xml
-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/$app_id.svg"
  for size in 16 22 24 32 48 64 128 256; do
    expected+=$'\n'"-rw-r--r-- ./usr/share/icons/hicolor/${size}x$size/apps/$app_id.png"
  done
  dpkg-deb -c "$deb" >"$work/contents"
  actual=$(awk '$1 !~ /^d/ { print $1, $6 }' "$work/contents" | sort)
  [ "$actual" = "$(sort <<<"$expected")" ] ||
    fail "package contents differ:"$'\n'"$(diff <(sort <<<"$expected") - <<<"$actual")"
  awk '$2 != "root/root" { exit 1 }' "$work/contents" ||
    fail "files not owned by root:"$'\n'"$(cat "$work/contents")"
}

check_control_fields() {
  local field depends
  for field in Package Version Architecture Maintainer Section Description; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "control field $field is empty"
  done
  [ "$(dpkg-deb -f "$deb" Package)" = vorlane ] || fail "package name is not vorlane"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
  [ "$(dpkg-deb -f "$deb" Section)" = net ] || fail "section is not net"
  # Found by dpkg-shlibdeps from what the program links, with version bounds.
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in 'libc6 \(>=' 'libstdc\+\+6 \(>=' 'libqt6widgets6 \(>=' 'libqt6gui6 \(>=' \
                 'libcurl4(t64)? \(>=' 'libicu[0-9]+ \(>=' 'libpcre2-16-0 \(>='; do
    grep -Eq "(^|, )$library" <<<"$depends" || fail "Depends lacks ${library%% *}: $depends"
  done
  grep -q "$listing_host" <<<"$(dpkg-deb -f "$deb" Description)" ||
    fail "the description does not name the site $listing_host"
}

# Debian's own checker, with every tag shown (info, pedantic and experimental ones too): any tag
# fails. Its notice about running as root goes to stderr and is no tag.
run_lintian() {
  local status=0
  lintian --info --display-info --display-experimental --pedantic \
    --fail-on error,warning,info,pedantic,experimental "$deb" >"$work/lintian.log" \
    2>"$work/lintian.err" || status=$?
  if [ "$status" -ne 0 ] || [ -s "$work/lintian.log" ]; then
    cat "$work/lintian.log" "$work/lintian.err" >&2
    fail "lintian has tags for $(basename "$deb") (status $status)"
  fi
}

# The unpacked files as installed: valid entry and metadata that name each other, an icon for the
# entry in every size, a stripped program that the entry starts.
check_installed_files() {
  local root=$work/root entry metainfo png size
  dpkg-deb -x "$deb" "$root"
  entry=$root/usr/share/applications/$app_id.desktop
  metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects the desktop entry"
  appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log" >&2; fail "appstreamcli rejects the metadata"; }
  appstreamcli validate-tree --no-net "$root/usr" >"$work/appstream-tree.log" 2>&1 ||
    { cat "$work/appstream-tree.log" >&2; fail "appstreamcli rejects the installed tree"; }
  grep -Fq "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metadata does not launch $app_id.desktop"
  grep -Fxq "Icon=$app_id" "$entry" || fail "the entry does not name the icon $app_id"
  grep -Fxq "Exec=vorlane" "$entry" || fail "the entry does not start vorlane"
  for size in 16 22 24 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png
    [ "$(identify -format '%m %wx%h' "$png")" = "PNG ${size}x$size" ] ||
      fail "$(basename "$(dirname "$(dirname "$png")")") icon is not a ${size}x$size PNG"
  done
  ! readelf -S "$root/usr/bin/vorlane" | grep -q '\.debug_info' || fail "the program is not stripped"
  check_documents "$root"
}

# The manual page renders without a complaint and names the site this build harvests; the
# changelog's latest entry is this version.
check_documents() {
  local root=$1 page latest
  page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/man1/vorlane.1.gz" \
    2>"$work/man.err") || fail "man cannot render vorlane(1)"
  [ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "man warns about vorlane(1)"; }
  grep -q "^NAME" <<<"$page" || fail "vorlane(1) has no NAME section"
  grep -Fq "$listing_host" <<<"$page" || fail "vorlane(1) does not name the site $listing_host"
  grep -Fq "采集的数据.xls" <<<"$page" || fail "vorlane(1) does not say where the export is saved"
  zcat "$root/usr/share/doc/vorlane/changelog.gz" >"$work/changelog"
  latest=$(dpkg-parsechangelog --file "$work/changelog" --show-field Version)
  [ "$latest" = "$version" ] || fail "the changelog's latest entry is $latest, not $version"
}

# dpkg installs nothing but the package, so a Depends that names a library package this release
# lacks (Debian 12's libicu72 on Debian 13) fails here. A machine with vorlane installed keeps it.
install_and_remove() {
  local path status left=()
  if [ "$(id -u)" -ne 0 ]; then
    echo "package test: not root, so the package is not installed and removed (the test command runs as root)"
    return
  fi
  if dpkg-query -W -f='${Status}' vorlane 2>/dev/null | grep -q 'ok installed'; then
    echo "package test: vorlane is installed on this machine already; it is left as it is"
    return
  fi
  installed=1
  dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg cannot install $(basename "$deb")"; }
  for path in $(awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' "$work/contents"); do
    [ -f "$path" ] || fail "installed, the package lacks $path"
  done
  cmp -s /usr/bin/vorlane "$work/root/usr/bin/vorlane" || fail "/usr/bin/vorlane is not the package's"
  dpkg -r vorlane >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg cannot remove vorlane"; }
  dpkg --purge vorlane >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg cannot purge vorlane"; }
  installed=
  for path in $(awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' "$work/contents"); do
    [ ! -e "$path" ] || left+=("$path")
  done
  [ ${#left[@]} -eq 0 ] || fail "removed, the package left ${left[*]}"
  status=$(dpkg-query -W -f='${db:Status-Status}' vorlane 2>/dev/null || true)
  [ -z "$status" ] || [ "$status" = not-installed ] || fail "after the purge dpkg lists vorlane as $status"
}

start_screen() {
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb gave no display"
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
}

entry_value() {
  sed -n "s/^$1=//p" "$work/root/usr/share/applications/$app_id.desktop"
}

# The window comes up with the caption whose name the entry shows in Chinese, with the window
# class the entry claims and with an icon of its own for window lists (the unpacked icon theme
# stands in for the installed one); Esc (a real key press) closes it and the program ends cleanly.
run_unpacked_program() {
  local window title class icon status
  mkdir -m 700 "$work/home" "$work/runtime"
  HOME=$work/home XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb \
    XDG_DATA_DIRS="$work/root/usr/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}" \
    "$work/root/usr/bin/vorlane" >"$work/program.log" 2>&1 &
  program_pid=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$program_pid" | head -n 1) ||
    { cat "$work/program.log" >&2; fail "the program's window did not come up"; }
  title=$(xdotool getwindowname "$window")
  [[ "$title" == "$(entry_value 'Name\[zh_CN\]') V"* ]] ||
    fail "the entry's Chinese name is not the caption's name: $title"
  class=$(xprop -id "$window" WM_CLASS)
  [[ "$class" == *"\"$(entry_value StartupWMClass)\""* ]] ||
    fail "StartupWMClass does not match the window's $class"
  icon=$(xprop -id "$window" -notype _NET_WM_ICON | grep -a -o 'Icon ([0-9]* x [0-9]*)' || true)
  grep -Fxq 'Icon (32 x 32)' <<<"$icon" || fail "the window has no 32x32 icon: ${icon:-none}"
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended before Esc"

  timeout 10 xdotool windowfocus --sync "$window" || fail "the window did not take the focus"
  timeout 10 xdotool key Escape
  for _ in $(seq 100); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$program_pid" 2>/dev/null && fail "the window did not close on Esc"
  status=0
  wait "$program_pid" || status=$?
  program_pid=
  [ "$status" -eq 0 ] || { cat "$work/program.log" >&2; fail "the program ended with $status"; }
}

build_package
check_contents
check_control_fields
run_lintian
check_installed_files
install_and_remove
start_screen
run_unpacked_program
echo "package test: $(basename "$deb") holds the program and its desktop files, installs, runs and is removed; passed"
