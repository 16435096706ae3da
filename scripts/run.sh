#!/usr/bin/env bash
# The main job: builds everything (after the bootstrap), makes the dist folder
# (setup.exe, UnzDll.dll and the sample application packed as qptinst.ilb)
# and opens the wizard in install mode under Wine:
#  - on your X display when DISPLAY names a reachable one (a normal
#    interactive run on a private copy of the prepared Wine prefix);
#  - otherwise headless in an Xvfb of its own, walked page by page by our
#    automation helper, which installs the sample for real (with shots of
#    Pg6 while the files are copied and of Pg7), lists where the files, the
#    links and the uninstall entry went, and saves a PNG of every page in
#    $BUILD_DIR/screenshots/.
# The install lands in a private copy of the prepared Wine prefix, thrown
# away at the end; CORVANA_KEEP_PREFIX=1 keeps it and prints where it is.
#   scripts/run.sh [--no-bootstrap]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
. "$here/xvfb.sh"

"$here/build.sh" "$@"

dist="$BUILD_DIR/win/dist"
for f in setup.exe UnzDll.dll qptinst.ilb; do
  [ -f "$dist/$f" ] || { echo "run.sh: $dist/$f is missing after the build" >&2; exit 1; }
done
echo "dist folder: $dist"

winpath() { echo "Z:$(readlink -f "$1" | tr / '\\')"; }

# A private copy of the prepared Wine prefix for this run, thrown away at the
# end however the run ends (also on Ctrl-C): nothing the wizard installs
# stays, and the prepared prefix never changes.
. "$REPO_ROOT/tests/wine/wineenv.sh"
. "$REPO_ROOT/tests/wine/clone.sh"
template=$("$REPO_ROOT/tests/wine/prefix.sh")
prefix=$(prefix_clone "$template")
export CORVANA_WINEPREFIX=$prefix
cleanup() {
  if [ "${CORVANA_KEEP_PREFIX:-0}" = 1 ]; then
    WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
    echo "run.sh: the Wine prefix with the installation is kept at $prefix"
    echo "  application: $prefix/drive_c/Program Files/Corvana II (or Program Files (x86))"
    echo "  documents:   $prefix/drive_c/users/Public/Documents/Norvex2"
    echo "  data:        $prefix/drive_c/ProgramData/Norvex2"
  else
    prefix_discard "$prefix"
  fi
  xvfb_stop
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "Opening the wizard on display $DISPLAY (close it to end)."
  # in the background, so that Ctrl-C reaches the trap at once (the wait
  # builtin is interrupted; waiting for a foreground Wine would not be)
  "$REPO_ROOT/tests/wine/winerun.sh" "$dist/setup.exe" /i &
  wait $!
  exit $?
fi

echo "No reachable display: walking the wizard headless in Xvfb."
walker="$BUILD_DIR/win/tests/e2e/e2e_walk.exe"
[ -f "$walker" ] || { echo "run.sh: $walker is missing after the build" >&2; exit 1; }
shots="$BUILD_DIR/screenshots"
rm -rf "$shots"
mkdir -p "$shots"

xvfb_start
set +e
timeout 300 "$REPO_ROOT/tests/wine/winerun.sh" "$walker" "$(winpath "$dist")" "$(winpath "$shots")" &
wait $!
rc=$?
set -e

shopt -s nullglob
pngs=()
for bmp in "$shots"/*.bmp; do
  png="${bmp%.bmp}.png"
  convert "$bmp" "$png" && rm -f "$bmp" && pngs+=("$png")
done
echo
echo "Screenshots of the wizard (${#pngs[@]}):"
for p in "${pngs[@]}"; do echo "  $p"; done
[ "$rc" = 0 ] || { echo "run.sh: the walk through the wizard reported problems (exit $rc)" >&2; exit 1; }
