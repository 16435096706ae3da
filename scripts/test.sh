#!/usr/bin/env bash
# Runs every test: builds (after the bootstrap), prepares the Wine prefixes,
# starts one Xvfb and runs the native and the Windows test suites; prints
# passed, failed and skipped separately and the time of each test program.
#
# It fails when a test fails, when a test program would be left out at
# configure time (every tool is there after the bootstrap), when a test that
# needs mount rights is skipped although this machine has them, or when a
# test changed a prepared prefix. The include graph of the layer folders is
# checked first (scripts/check-layers.py).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
. "$here/xvfb.sh"
wine_dir=$REPO_ROOT/tests/wine

export CORVANA_REQUIRE_ALL_TESTS=1
# the include graph of the layer folders first: no upward include, no cycle
python3 "$here/check-layers.py" || exit 1
"$here/build.sh" || exit 1

# every copy of a prefix that this build's tests make lives here, so that the
# sweeps below never touch another build's runs
export CORVANA_CLONES=$BUILD_DIR/wine-clones
view=$BUILD_DIR/wine-view

# both prefix kinds: 32-bit Windows, and 64-bit Windows running us under
# WoW64; a prepared prefix that a test changed is made again
for kind in win32 win64; do
  if ! CORVANA_WINEARCH=$kind "$wine_dir/prefix.sh" --check; then
    old=$(CORVANA_WINEARCH=$kind "$wine_dir/prefix.sh")
    echo "test: making the $kind prefix again" >&2
    rm -rf --one-file-system "$old"
  fi
  CORVANA_WINEARCH=$kind "$wine_dir/prefix.sh" >/dev/null || exit 1
done

# this machine may mount (root with CAP_SYS_ADMIN): then no test that needs
# a mount may be skipped
can_mount=0
if [ "$(id -u)" = 0 ] && cap=$(sed -n 's/^CapEff:\s*//p' /proc/self/status) &&
   (( (16#$cap >> 21) & 1 )); then
  can_mount=1
fi

finish() {
  xvfb_stop
  "$wine_dir/sweep.sh" || true
  "$wine_dir/zview.sh" down "$view" || true
}
# what earlier runs left behind
"$wine_dir/sweep.sh" || exit 1
trap finish EXIT

if CORVANA_ZVIEW=$("$wine_dir/zview.sh" up "$view"); then
  export CORVANA_ZVIEW
  echo "test: drive Z: of the test prefixes shows only $REPO_ROOT${BUILD_DIR:+ and $BUILD_DIR}, read-only"
else
  unset CORVANA_ZVIEW
  [ "$can_mount" = 1 ] && { echo "test: the view for drive Z: could not be made" >&2; exit 1; }
fi

xvfb_start || exit 1

jobs=$(nproc)
results=$BUILD_DIR/test-results
rm -rf "$results"; mkdir -p "$results"
t0=$(date +%s)
ctest --test-dir "$BUILD_DIR/native" --output-on-failure -j"$jobs" \
  --output-junit "$results/native.xml" 2>&1 | grep -v -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed'
rc_native=${PIPESTATUS[0]}
xvfb_alive || { echo "test: Xvfb is gone" >&2; exit 1; }
ctest --test-dir "$BUILD_DIR/win" --output-on-failure -j"$jobs" \
  --output-junit "$results/win.xml" 2>&1 | grep -v -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed'
rc_win=${PIPESTATUS[0]}
xvfb_alive || echo "test: Xvfb was gone at the end of the run" >&2
t1=$(date +%s)

echo
summary=$(python3 "$here/test_summary.py" \
  "native=$results/native.xml:$BUILD_DIR/native" "windows=$results/win.xml:$BUILD_DIR/win")
echo "$summary" | head -n -1
rc=0
[ "$rc_native" = 0 ] && [ "$rc_win" = 0 ] || rc=1
skipped=$(echo "$summary" | tail -n 1 | sed -n 's/.* \([0-9]*\) skipped$/\1/p')
if [ "$can_mount" = 1 ] && [ "${skipped:-0}" != 0 ]; then
  echo "test: $skipped skipped (listed above) although this machine can mount" >&2
  rc=1
fi
for kind in win32 win64; do
  CORVANA_WINEARCH=$kind "$wine_dir/prefix.sh" --check || rc=1
done
echo "test: $(( (t1 - t0) / 60 )) min $(( (t1 - t0) % 60 )) s for the tests"
echo "$summary" | tail -n 1
exit $rc
