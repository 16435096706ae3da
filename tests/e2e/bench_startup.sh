#!/usr/bin/env bash
# Prints the start-up figures of setup.exe under Wine, in an Xvfb of its own,
# as medians of several runs (default 7). Build first (scripts/build.sh).
#  1. warm: inside a running Wine session, from CreateProcess to the visible
#     wizard window (e2e_startup_bench.exe);
#  2. cold: from the `wine setup.exe /i` command on a fresh prefix copy with
#     no Wine session running (Wine's own start included) to the wizard's X
#     window being viewable.
#   tests/e2e/bench_startup.sh [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/common.sh"
. "$REPO_ROOT/scripts/xvfb.sh"
. "$REPO_ROOT/tests/wine/wineenv.sh"
runs=${1:-7}
bench="$BUILD_DIR/win/tests/e2e/e2e_startup_bench.exe"
setup="$BUILD_DIR/win/dist/setup.exe"
for f in "$bench" "$setup"; do
  [ -f "$f" ] || { echo "no $f: build first (scripts/build.sh)" >&2; exit 1; }
done
template=$("$REPO_ROOT/tests/wine/prefix.sh")

clone=
cleanup() {
  if [ -n "$clone" ]; then
    WINEPREFIX=$clone wineserver -k >/dev/null 2>&1 || true
    rm -rf "$clone"
  fi
  xvfb_stop
}
xvfb_start
trap cleanup EXIT

echo "== warm start (Wine session running)"
timeout 300 "$REPO_ROOT/tests/wine/winerun.sh" "$bench" "$runs"

echo "== cold start (fresh prefix copy, Wine session started by the run)"
times=()
for i in $(seq 1 "$runs"); do
  clone=$(mktemp -d "$DEPS_ROOT/clones/bench.XXXXXX")
  rmdir "$clone"
  cp -al "$template" "$clone"
  for f in "$template"/*.reg; do cp --remove-destination "$f" "$clone/$(basename "$f")"; done
  t0=$(date +%s%N)
  WINEPREFIX=$clone wine "$setup" /i >/dev/null 2>&1 </dev/null &
  wine_pid=$!
  seen=0
  for _ in $(seq 1 3000); do
    if xwininfo -name "Corvana II" 2>/dev/null | grep -q "IsViewable"; then seen=1; break; fi
    sleep 0.01
  done
  t1=$(date +%s%N)
  WINEPREFIX=$clone wineserver -k >/dev/null 2>&1 || true
  wait "$wine_pid" || true
  rm -rf "$clone"
  clone=
  [ "$seen" = 1 ] || { echo "run $i: no wizard window within 30 s" >&2; exit 1; }
  ms=$(( (t1 - t0) / 1000000 ))
  echo "run $i: $ms ms"
  times+=("$ms")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
echo "setup.exe /i cold (wine command to viewable window), median of $runs runs: $median ms"
