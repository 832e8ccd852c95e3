#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the whole test command on another Debian release, in a fresh chroot.
#
#   sudo bash scripts/check-debian.sh trixie
#   sudo bash scripts/check-debian.sh --keep /srv/trixie trixie
#
# Makes a minimal Debian system of that release with debootstrap (from the
# mirror this machine's apt uses), copies the committed tree (HEAD) into it,
# mounts what the display servers and the tests need, and runs
# `bash scripts/setup.sh test` there as root with CI=true. Its exit status
# is that of setup.sh. Afterwards everything is unmounted and the chroot is
# deleted, also after a failure or Ctrl-C.
#
# With --keep DIR the chroot is made in DIR (or DIR is reused when it holds
# one already) and left there for a look inside; the mounts are still
# undone, but only those this run made.
set -euo pipefail

FALLBACK_MIRROR=http://deb.debian.org/debian
# Where the project goes inside the chroot: not under /root, which the
# tests' unprivileged user cannot enter.
INSIDE=/srv/torvelin
INSIDE_PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
# How long the chroot's processes get between SIGTERM and SIGKILL.
STOP_WAIT_S=5

usage() {
  echo "usage: bash scripts/check-debian.sh [--keep DIR] SUITE   (e.g. trixie)" >&2
  exit 2
}

say() {
  echo "check-debian: $*" >&2
}

keep=""
suite=""
while [ $# -gt 0 ]; do
  case "$1" in
    --keep) [ $# -ge 2 ] || usage; keep="$2"; shift 2 ;;
    -h|--help) usage ;;
    -*) usage ;;
    *) [ -z "$suite" ] || usage; suite="$1"; shift ;;
  esac
done
[ -n "$suite" ] || usage
if [ "$(id -u)" -ne 0 ]; then
  say "debootstrap, mount and chroot need root: run it with sudo"
  exit 1
fi
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The Debian archive this machine's apt reads its own release from: the
# first source, one-line or deb822, whose suite is the host's code name.
host_mirror() {
  local codename
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  [ -n "$codename" ] || return 0
  {
    awk -v want="$codename" '
      $1 == "deb" {
        i = 2
        if ($i ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
        if ($(i + 1) == want) print $i
      }' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true
    awk -v want="$codename" '
      BEGIN { RS = ""; FS = "\n" }
      {
        types = ""; uris = ""; suites = ""; enabled = "yes"
        for (n = 1; n <= NF; n++) {
          line = $n
          if (line ~ /^#/) continue
          split(line, kv, ":")
          key = tolower(kv[1]); value = substr(line, length(kv[1]) + 2)
          gsub(/^[ \t]+|[ \t]+$/, "", value)
          if (key == "types") types = value
          else if (key == "uris") uris = value
          else if (key == "suites") suites = value
          else if (key == "enabled") enabled = tolower(value)
        }
        if (enabled == "no" || (" " types " ") !~ / deb /) next
        if ((" " suites " ") ~ (" " want " ")) { split(uris, u, " "); print u[1] }
      }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true
  } | head -n 1
}

mirror="$(host_mirror || true)"
mirror="${mirror:-$FALLBACK_MIRROR}"

if ! command -v debootstrap >/dev/null 2>&1; then
  say "installing debootstrap"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap
fi

if [ -n "$keep" ]; then
  mkdir -p "$keep"
  root="$(cd "$keep" && pwd)"
else
  root="$(mktemp -d /var/tmp/torvelin-debian-XXXXXX)"
fi
# The chroot's / : apt's own user and the tests' user must enter it.
chmod 755 "$root"

mounted=()   # what this run mounted, in order
child=""

# The mounts at or under the chroot, deepest first.
mounts_under() {
  awk -v r="$root" '$5 == r || index($5, r "/") == 1 { print $5 }' /proc/self/mountinfo |
    sort -r
}

# The processes of a tree: `pid` and all its descendants.
descendants() {
  ps -e -o pid=,ppid= | awk -v top="$1" '
    { parent[$1] = $2 }
    END {
      for (p in parent) {
        for (q = p; q != "" && q != 0; q = parent[q])
          if (q == top) { print p; break }
      }
    }'
}

# Whatever runs with the chroot for its root directory, for a chroot this
# run made itself (nothing else can be in it).
rooted_here() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && echo "${p#/proc/}"
  done
  return 0
}

stop_processes() {
  local pids
  pids="$( { [ -z "$child" ] || descendants "$child"; [ -n "$keep" ] || rooted_here; } |
          sort -u)"
  [ -n "$pids" ] || return 0
  # shellcheck disable=SC2086
  kill -TERM $pids 2>/dev/null || true
  local waited=0
  while [ "$waited" -lt "$STOP_WAIT_S" ]; do
    pids="$(for p in $pids; do [ -d "/proc/$p" ] && echo "$p"; done)"
    [ -n "$pids" ] || return 0
    sleep 1
    waited=$((waited + 1))
  done
  # shellcheck disable=SC2086
  kill -KILL $pids 2>/dev/null || true
  sleep 1
}

unmount_all() {
  local m i
  if [ -n "$keep" ]; then
    # Only ours: someone else may be working in a kept chroot.
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
      umount "${mounted[i]}" 2>/dev/null || umount --lazy "${mounted[i]}" || true
    done
  else
    for m in $(mounts_under); do
      umount "$m" 2>/dev/null || umount --lazy "$m" || true
    done
  fi
}

cleanup() {
  local status=$?
  set +e
  trap - EXIT INT TERM
  stop_processes
  unmount_all
  if [ -n "$keep" ]; then
    say "kept the chroot in $root"
  elif [ -n "$(mounts_under)" ]; then
    # Never delete through a mount that is still there (/dev of the host).
    say "still mounted, so $root is left in place: $(mounts_under | tr '\n' ' ')"
  else
    rm -rf --one-file-system "$root"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'say "interrupted"; exit 130' INT
trap 'say "stopped"; exit 143' TERM

mount_once() {
  local target="$root/$1"
  shift
  mkdir -p "$target"
  if mountpoint -q "$target"; then
    return 0
  fi
  mount "$@" "$target"
  mounted+=("$target")
  # A bind of a shared mount would pass mounts made on it back to the host.
  mount --make-private "$target"
}

# Runs a command in the background and waits for it, so that a signal to
# this script is handled at once (and the command's processes stopped).
in_background() {
  "$@" &
  child=$!
  local code=0
  wait "$child" || code=$?
  child=""
  return "$code"
}

# debootstrap removes its own /debootstrap folder when it has finished.
if [ -e "$root/etc/debian_version" ] && [ ! -d "$root/debootstrap" ]; then
  say "reusing the Debian system in $root"
else
  say "making a $suite chroot in $root from $mirror"
  in_background debootstrap --variant=minbase "$suite" "$root" "$mirror" >&2
fi

# Name resolution for apt inside, and no services started by packages.
cp /etc/resolv.conf "$root/etc/resolv.conf"
[ -e "$root/etc/hosts" ] || cp /etc/hosts "$root/etc/hosts"
printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"

mount_once proc -t proc proc
mount_once sys -t sysfs sysfs
mount_once dev --bind /dev
mount_once dev/pts --bind /dev/pts
mount_once dev/shm -t tmpfs -o mode=1777 tmpfs
mount_once run -t tmpfs -o mode=755 tmpfs
mkdir -p "$root/run/lock"
chmod 1777 "$root/run/lock" "$root/tmp"

say "copying the committed tree ($(git -C "$top" rev-parse --short HEAD)) to $INSIDE"
rm -rf --one-file-system "${root:?}$INSIDE"
mkdir -p "$root$INSIDE"
git -C "$top" archive HEAD | tar -x -C "$root$INSIDE"

say "running bash scripts/setup.sh test in the $suite chroot"
status=0
in_background chroot "$root" /usr/bin/env -i HOME=/root PATH="$INSIDE_PATH" LANG=C.UTF-8 \
  TERM="${TERM:-dumb}" CI=true /bin/bash -c "cd $INSIDE && exec bash scripts/setup.sh test" ||
  status=$?
say "setup.sh test ended with status $status"
exit "$status"
