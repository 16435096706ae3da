#!/usr/bin/env bash
# Prints the install figures: setup.exe under Wine installing the sample and
# a generated archive (default 200 MB in 1,000 files), each beside the bare
# payload chain over the same bytes, with setup.exe's working set idle and
# at its peak (e2e_install_bench.exe), in an Xvfb and a private prefix copy
# of their own. Build first (scripts/build.sh).
#   tests/e2e/bench_install.sh [megabytes] [files]
#   tests/e2e/bench_install.sh memory [megabytes]
# The second form: one payload of that size (default 1024 MB) built and
# verified by ilbtool.exe and installed by setup.exe, the peak working set
# of each; it needs about four times that size free on the disk of /tmp
# and the build folder, and a few minutes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/common.sh"
. "$REPO_ROOT/scripts/xvfb.sh"
bench="$BUILD_DIR/win/tests/e2e/e2e_install_bench.exe"
dist="$BUILD_DIR/win/dist"
for f in "$bench" "$dist/setup.exe" "$dist/qptinst.ilb" "$BUILD_DIR/win/tools/ilbtool.exe"; do
  [ -f "$f" ] || { echo "no $f: build first (scripts/build.sh)" >&2; exit 1; }
done
if [ "${1:-}" = memory ]; then
  args=(memory "${2:-1024}")
else
  args=("${1:-200}" "${2:-1000}")
fi
xvfb_start
trap xvfb_stop EXIT
timeout 3600 "$REPO_ROOT/tests/wine/winerun.sh" "$bench" "$dist" "${args[@]}" &
wait $!
