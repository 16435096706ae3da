#!/usr/bin/env bash
# Runs the read-only install test: the dist folder is copied to a fresh
# folder that is bind-mounted read-only, so the setup program really cannot
# write beside itself; the mount goes however the test ends.
#   install_readonly.sh <dist folder> <test program>
# Exit code 77 (skipped) when this machine cannot make such a mount.
set -uo pipefail
dist=$1 prog=$2
here=$(cd "$(dirname "$0")" && pwd)
# inside the test command's view of drive Z: when there is one (it shows
# nothing else of the machine), so that the program can reach the folder
if [ -n "${CORVANA_ZVIEW:-}" ]; then
  work=$(mktemp -d "$CORVANA_ZVIEW/ro.XXXXXX")
  win_work="Z:\\${work#"$CORVANA_ZVIEW"/}"
else
  work=$(mktemp -d /tmp/corvana-ro.XXXXXX)
  win_work="Z:$(echo "$work" | tr / '\\')"
fi
mkdir -p "$work/src" "$work/ro"
cleanup() {
  umount "$work/ro" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
cp "$dist/setup.exe" "$dist/UnzDll.dll" "$dist/qptinst.ilb" "$work/src/"
if ! mount --bind "$work/src" "$work/ro" 2>/dev/null ||
   ! mount -o remount,bind,ro "$work/ro" 2>/dev/null; then
  echo "install_readonly: cannot make a read-only mount here (needs root)" >&2
  exit 77
fi
E2E_READONLY_DIR="$win_work\\ro" \
  "$here/../wine/winerun.sh" "$prog" &
wait $!
