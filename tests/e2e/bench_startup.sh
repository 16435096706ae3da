#!/usr/bin/env bash
# Prints the start-up figure of setup.exe: process start to visible wizard
# window under Wine, median of several runs (default 7), in an Xvfb of its
# own. Build first (scripts/build.sh).
#   tests/e2e/bench_startup.sh [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/common.sh"
. "$REPO_ROOT/scripts/xvfb.sh"
bench="$BUILD_DIR/win/tests/e2e/e2e_startup_bench.exe"
[ -f "$bench" ] || { echo "no $bench: build first (scripts/build.sh)" >&2; exit 1; }
xvfb_start
trap xvfb_stop EXIT
timeout 300 "$REPO_ROOT/tests/wine/winerun.sh" "$bench" "${1:-7}"
