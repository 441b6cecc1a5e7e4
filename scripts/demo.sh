#!/usr/bin/env bash
# Installs what is missing, builds, starts the bundled demo site in the background and the program
# in the foreground against it. Click 开始采集: rows of made-up sellers arrive within seconds. The
# demo site stops when the program ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja
# Only what the demo runs: the program and the demo site (the test command builds the rest).
cmake --build build --target vorlane vorlane_demo_site

# The program harvests the host it was built for; serve the demo site there when that is ours.
host=$(sed -n 's/^VORLANE_LISTING_HOST:[A-Z]*=//p' build/CMakeCache.txt)
port=${host##*:}
if [[ "$host" != 127.0.0.1:* || ! "$port" =~ ^[0-9]+$ ]]; then
  echo "demo: the program was built for $host, not for the demo site; starting it alone." >&2
  port=
fi

demo_pid=
stop_demo_site() {
  if [ -n "$demo_pid" ]; then
    kill "$demo_pid" 2>/dev/null || true
    wait "$demo_pid" 2>/dev/null || true
  fi
}
trap stop_demo_site EXIT

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

if [ -n "$port" ]; then
  if listening "$port"; then
    echo "demo: port $port is already in use; is a demo site running already?" >&2
    exit 1
  fi
  build/vorlane_demo_site --port "$port" &
  demo_pid=$!
  for _ in $(seq 100); do
    listening "$port" && break
    kill -0 "$demo_pid" 2>/dev/null || { echo "demo: the demo site did not start" >&2; exit 1; }
    sleep 0.1
  done
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  build/vorlane
else
  echo "demo: no DISPLAY; running the window on a virtual screen (xvfb-run), where it is not" \
       "visible. Close it with Ctrl+C, or run this script from a desktop session to see it." >&2
  xvfb-run -a -s "-screen 0 1280x800x24" build/vorlane
fi
