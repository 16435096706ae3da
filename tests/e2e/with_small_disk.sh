#!/usr/bin/env bash
# Runs a test program on a private copy of the prepared prefix with two
# small, size-limited file systems (tmpfs) in it, so that writing past them
# really fails with "disk full"; both mounts go however the test ends.
#
#   with_small_disk.sh program.exe [args...]
#
# Drive S: is a tmpfs of 24 MB of its own (a setup folder there fills up
# while the payloads are staged; larger than the 8 MB up to which a payload
# and its member are kept in memory, so that staging really happens); the shared documents folder's "Norvex2"
# (the documents install root, the same path in both prefix kinds) is a
# tmpfs of 2 MB (placing files there fills it up). The test program sizes
# its archives from the free space it finds.
# Exit code 77 (skipped) when this machine cannot mount (needs root).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
. "$repo/scripts/common.sh"
. "$repo/tests/wine/wineenv.sh"
. "$repo/tests/wine/clone.sh"

template=$("$repo/tests/wine/prefix.sh") || { echo "with_small_disk: no prepared Wine prefix" >&2; exit 127; }
prefix=$(prefix_clone "$template")
drive=$prefix/small-disk
docs=$prefix/drive_c/users/Public/Documents/Norvex2
# a mount still busy (a Wine process not yet gone) is detached lazily, so
# that removing the copy never leaves a mount behind
unmount() {
  mountpoint -q "$1" || return 0
  umount "$1" 2>/dev/null || { sleep 1; umount "$1" 2>/dev/null; } || umount -l "$1"
}
cleanup() {
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
  unmount "$drive"
  unmount "$docs"
  prefix_discard "$prefix"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$drive" "$docs"
if ! mount -t tmpfs -o size=24m tmpfs "$drive" 2>/dev/null ||
   ! mount -t tmpfs -o size=2m tmpfs "$docs" 2>/dev/null; then
  echo "with_small_disk: cannot mount a tmpfs here (needs root); skipped" >&2
  exit 77
fi
ln -sfn "$drive" "$prefix/dosdevices/s:"

CORVANA_WINEPREFIX=$prefix "$repo/tests/wine/winerun.sh" "$@" &
wait $!
