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

template=$("$here/prefix.sh") || { echo "winerun: no prepared Wine prefix" >&2; exit 127; }

if [ -n "${CORVANA_WINEPREFIX:-}" ]; then
  export WINEPREFIX=$CORVANA_WINEPREFIX
  owned=0
else
  clones="$DEPS_ROOT/clones"
  mkdir -p "$clones"
  WINEPREFIX=$(mktemp -d "$clones/p.XXXXXX")
  export WINEPREFIX
  owned=1
  # Hard links make the copy cheap; files Wine rewrites in place (the
  # registry) are copied for real so the template never changes.
  rmdir "$WINEPREFIX"
  cp -al "$template" "$WINEPREFIX"
  for f in "$template"/*.reg; do
    cp --remove-destination "$f" "$WINEPREFIX/$(basename "$f")"
  done
fi

out=$(mktemp); err=$(mktemp)
# Wine's helper processes inherit our output handles; giving them files
# instead of ctest's pipes keeps a test from waiting for them.
wine "$@" >"$out" 2>"$err" </dev/null
rc=$?
wineserver -k >/dev/null 2>&1 || true
cat "$out"
grep -v -E '^ALSA lib|^(0[0-9a-f]+:)?fixme:|^err:ole:|^Could not find Wine Gecko|^Could not load wine-gecko' "$err" >&2 || true
rm -f "$out" "$err"

if [ "$owned" = 1 ]; then
  if [ "${CORVANA_KEEP_PREFIX:-0}" = 1 ]; then
    echo "winerun: prefix kept at $WINEPREFIX" >&2
  else
    rm -rf "$WINEPREFIX"
  fi
fi
exit $rc
