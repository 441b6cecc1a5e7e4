#!/usr/bin/env bash
# Installs every Debian package listed in scripts/packages.txt and in the list of the Debian
# release at hand (scripts/packages-debian<N>.txt) that is not installed yet, and Debian's npm
# where the installed Node.js brings none (Node.js packages from elsewhere include their own, and
# conflict with Debian's).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/debian-release.sh"
mapfile -t wanted < <(cat "$here/packages.txt" "$here/packages-debian$debian_release.txt" |
  grep -v -E '^\s*(#|$)')
missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if ! command -v npm >/dev/null; then
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends npm
fi
