#!/usr/bin/env bash
# Prints the install figures: setup.exe under Wine installing the sample and
# a generated archive (default 200 MB in 1,000 files), each beside the bare
# payload chain over the same bytes, with setup.exe's working set idle and
# at its peak (e2e_install_bench.exe), in an Xvfb and a private prefix copy
# of their own. Build first (scripts/build.sh).
#   tests/e2e/bench_install.sh [megabytes] [files] [runs of the generated one]
#   tests/e2e/bench_install.sh memory [megabytes]
# The second form: one payload of that size (default 1024 MB) built and
# verified by ilbtool.exe and installed by setup.exe, the peak working set
# of each; source and archive lie in $BUILD_DIR/membench, the install in the
# private prefix copy, all removed at the end; it needs about four times
# that size free on the disk and a few minutes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/common.sh"
. "$REPO_ROOT/scripts/xvfb.sh"
bench="$BUILD_DIR/win/tests/e2e/e2e_install_bench.exe"
dist="$BUILD_DIR/win/dist"
for f in "$bench" "$dist/setup.exe" "$dist/qptinst.ilb" "$BUILD_DIR/win/tools/ilbtool.exe"; do
  [ -f "$f" ] || { echo "no $f: build first (scripts/build.sh)" >&2; exit 1; }
done
work=""
if [ "${1:-}" = memory ]; then
  # source and archive in the build folder, removed whatever happens
  work=$BUILD_DIR/membench
  rm -rf "$work" && mkdir -p "$work"
  args=(memory "${2:-1024}" "$work")
else
  work=$BUILD_DIR/installbench
  rm -rf "$work" && mkdir -p "$work"
  args=("${1:-200}" "${2:-1000}" "${3:-1}" "$work")
fi
cleanup() {
  xvfb_stop
  [ -z "$work" ] || rm -rf "$work"
}
xvfb_start
trap cleanup EXIT
echo "load before: $(uptime)"
if [ "${args[0]}" != memory ]; then
  timeout 3600 "$REPO_ROOT/tests/wine/winerun.sh" "$bench" "$dist" generate "${args[0]}" "${args[1]}" "$work" &
  wait $!
  echo "building the peers (NSIS zlib and lzma, MSI) of the generated files ..."
  "$here/bench_peers.sh" "$work"
fi
timeout 3600 "$REPO_ROOT/tests/wine/winerun.sh" "$bench" "$dist" "${args[@]}" &
wait $!
echo "load after: $(uptime)"
