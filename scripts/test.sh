#!/usr/bin/env bash
# Runs every test: builds (after the bootstrap), prepares the Wine prefix,
# starts one Xvfb and runs the native and the Windows test suites.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
. "$here/xvfb.sh"

"$here/build.sh" || exit 1
# both prefix kinds: 32-bit Windows, and 64-bit Windows running us under WoW64
CORVANA_WINEARCH=win32 "$REPO_ROOT/tests/wine/prefix.sh" >/dev/null || exit 1
CORVANA_WINEARCH=win64 "$REPO_ROOT/tests/wine/prefix.sh" >/dev/null || exit 1

xvfb_start
trap xvfb_stop EXIT

jobs=$(nproc)
log_native=$(mktemp); log_win=$(mktemp)
ctest --test-dir "$BUILD_DIR/native" --output-on-failure -j"$jobs" 2>&1 | tee "$log_native"
rc_native=${PIPESTATUS[0]}
ctest --test-dir "$BUILD_DIR/win" --output-on-failure -j"$jobs" 2>&1 | tee "$log_win"
rc_win=${PIPESTATUS[0]}

count() { # log -> "passed failed"
  local total failed
  total=$(sed -n -E 's/.* tests failed out of ([0-9]+).*/\1/p' "$1" | tail -n 1)
  failed=$(sed -n -E 's/.*, ([0-9]+) tests failed out of.*/\1/p' "$1" | tail -n 1)
  echo "$(( ${total:-0} - ${failed:-0} )) ${failed:-0}"
}
read -r pn fn < <(count "$log_native")
read -r pw fw < <(count "$log_win")
rm -f "$log_native" "$log_win"
echo
echo "native: $pn passed, $fn failed; windows: $pw passed, $fw failed"
echo "all: $((pn + pw)) passed, $((fn + fw)) failed"
[ "$rc_native" = 0 ] && [ "$rc_win" = 0 ]
