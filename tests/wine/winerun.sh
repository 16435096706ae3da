#!/usr/bin/env bash
# Runs one Windows program under Wine on a private, clean copy of the prepared
# prefix, then throws the copy away. Used as CMake's cross-compiling emulator,
# so every test (and every test listing) gets a state of its own.
#
#   winerun.sh program.exe [args...]
#
# CORVANA_KEEP_PREFIX=1 keeps the copy and prints where it is.
# CORVANA_WINEPREFIX=dir runs in that prefix instead (no copy, nothing removed).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/common.sh"
. "$here/wineenv.sh"
. "$here/clone.sh"

template=$("$here/prefix.sh") || { echo "winerun: no prepared Wine prefix" >&2; exit 127; }

if [ -n "${CORVANA_WINEPREFIX:-}" ]; then
  export WINEPREFIX=$CORVANA_WINEPREFIX
  owned=0
else
  WINEPREFIX=$(prefix_clone "$template")
  export WINEPREFIX
  owned=1
fi

out=""; err=""
cleanup() {
  rm -f "$out" "$err"
  if [ "$owned" = 1 ]; then
    if [ "${CORVANA_KEEP_PREFIX:-0}" = 1 ]; then
      echo "winerun: prefix kept at $WINEPREFIX" >&2
      wineserver -k >/dev/null 2>&1 || true
    else
      prefix_discard "$WINEPREFIX"
    fi
  else
    wineserver -k >/dev/null 2>&1 || true
  fi
}
# a run stopped by a timeout or Ctrl-C leaves no copy behind either
trap cleanup EXIT
trap 'exit 130' INT TERM

out=$(mktemp); err=$(mktemp)
# Wine's helper processes inherit our output handles; giving them files
# instead of ctest's pipes keeps a test from waiting for them.
# (in the background, so that a stop signal reaches the trap at once)
wine "$@" >"$out" 2>"$err" </dev/null &
wait $!
rc=$?
cat "$out"
grep -v -E '^ALSA lib|^(0[0-9a-f]+:)?fixme:|^err:ole:|^Could not find Wine Gecko|^Could not load wine-gecko' "$err" >&2 || true
exit $rc
