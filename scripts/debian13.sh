#!/usr/bin/env bash
# Debian 13 (trixie) beside the Debian 12 machine the project is developed on: a minbase chroot
# made with debootstrap from Debian's mirror in build-trixie/root (git-ignored), the project's
# package list installed there by scripts/install-deps.sh, and the source tree mounted at /src.
# The chroot is kept between runs; its build trees are build-trixie/build, build-trixie/build-asan
# and build-trixie/build-tsan in the source tree.
#
#   bash scripts/debian13.sh test          makes the chroot where it is missing, brings its
#                                          packages up to the lists, runs scripts/test.sh in it
#   bash scripts/debian13.sh run CMD...    runs CMD in the chroot, in /src (e.g. bash -l)
#   bash scripts/debian13.sh clean         removes the chroot and its build trees
#
# Needs root (debootstrap, chroot, mounts). The mounts (the source tree, /proc, /sys, /dev and a
# fresh /dev/shm) live in a mount namespace of the script's own, so they end with it and never
# outlast a run: removing build-trixie can never reach through a mount into the source tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
area=$root/build-trixie
chroot_dir=$area/root
mirror=${DEBIAN13_MIRROR:-http://deb.debian.org/debian}

usage() {
  echo "usage: $0 test | run CMD... | clean" >&2
  exit 2
}

[ "$(id -u)" -eq 0 ] || { echo "debian13: needs root (debootstrap, chroot, mounts)" >&2; exit 1; }
[ $# -ge 1 ] || usage

# Everything below the mounts runs in a private mount namespace.
if [ -z "${VORLANE_DEBIAN13_NAMESPACE:-}" ] && [ "$1" != clean ]; then
  VORLANE_DEBIAN13_NAMESPACE=1 exec unshare --mount --propagation private bash "$0" "$@"
fi

step_started=
step() {
  step_done
  step_started=$(date +%s)
  step_name=$1
  echo "== debian13: $step_name =="
}
step_done() {
  if [ -n "$step_started" ]; then
    echo "== debian13: $step_name took $(($(date +%s) - step_started)) s =="
  fi
  step_started=
}

# debootstrap into a folder of its own and renames it when done, so an interrupted run leaves
# no half-made chroot behind that a later run would take for a whole one.
make_chroot() {
  [ -x "$chroot_dir/bin/bash" ] && return
  step "debootstrap (minbase trixie from $mirror)"
  command -v debootstrap >/dev/null ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap
  mkdir -p "$area"
  rm -rf "$chroot_dir.partial"
  debootstrap --variant=minbase trixie "$chroot_dir.partial" "$mirror"
  mv "$chroot_dir.partial" "$chroot_dir"
}

mount_everything() {
  mkdir -p "$chroot_dir/src"
  mount --bind "$root" "$chroot_dir/src"
  mount -t proc proc "$chroot_dir/proc"
  mount -t sysfs sysfs "$chroot_dir/sys"
  mount --rbind /dev "$chroot_dir/dev"
  # Shared memory of the chroot's own (Qt and the JRE use it), not the host's.
  mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$chroot_dir/dev/shm"
  chmod 1777 "$chroot_dir/tmp"
  cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
  trust_local_authorities
}

# The certificate authorities the host adds to Debian's (a proxy's, say), so that npm reaches its
# registry from the chroot as from the host.
trust_local_authorities() {
  local local_cas=/usr/local/share/ca-certificates
  [ -d "$local_cas" ] && [ -n "$(ls -A "$local_cas")" ] || return 0
  mkdir -p "$chroot_dir$local_cas"
  cp -r "$local_cas/." "$chroot_dir$local_cas/"
  # Before the package install, ca-certificates' own set-up takes them in.
  [ -x "$chroot_dir/usr/sbin/update-ca-certificates" ] || return 0
  chroot "$chroot_dir" update-ca-certificates >/dev/null
}

# A login-like environment: no variables of the caller's besides those named here. Node.js trusts
# the system's certificate authorities too, as apt and curl do.
in_chroot() {
  chroot "$chroot_dir" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    VORLANE_BUILD_PREFIX=build-trixie/build NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt \
    bash -c 'cd /src && "$@"' bash "$@"
}

install_packages() {
  step "package install (scripts/install-deps.sh)"
  in_chroot bash scripts/install-deps.sh
}

case $1 in
  test)
    make_chroot
    mount_everything
    install_packages
    step "scripts/test.sh"
    in_chroot bash scripts/test.sh
    step_done
    ;;
  run)
    shift
    [ $# -ge 1 ] || usage
    make_chroot
    mount_everything
    in_chroot "$@"
    ;;
  clean)
    # A mount left by a run killed before its namespace ended cannot be: refuse rather than
    # delete through one.
    if grep -q " $chroot_dir/" /proc/self/mounts; then
      echo "debian13: something is mounted under $chroot_dir; not removing it" >&2
      exit 1
    fi
    rm -rf "$area"
    echo "debian13: removed $area"
    ;;
  *) usage ;;
esac
