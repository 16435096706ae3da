#!/usr/bin/env bash
# Prints the install figures: setup.exe under Wine installing the sample and
# a generated archive (default 200 MB in 1,000 files), each beside the bare
# payload chain over the same bytes (e2e_install_bench.exe), in an Xvfb and
# a private prefix copy of their own. Build first (scripts/build.sh).
#   tests/e2e/bench_install.sh [megabytes] [files] [runs of the generated one]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/common.sh"
. "$REPO_ROOT/scripts/xvfb.sh"
bench="$BUILD_DIR/win/tests/e2e/e2e_install_bench.exe"
dist="$BUILD_DIR/win/dist"
for f in "$bench" "$dist/setup.exe" "$dist/qptinst.ilb"; do
  [ -f "$f" ] || { echo "no $f: build first (scripts/build.sh)" >&2; exit 1; }
done
xvfb_start
trap xvfb_stop EXIT
timeout 3600 "$REPO_ROOT/tests/wine/winerun.sh" "$bench" "$dist" "${1:-200}" "${2:-1000}" "${3:-1}" &
wait $!
