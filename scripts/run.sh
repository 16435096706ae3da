#!/usr/bin/env bash
# The main job: builds everything (after the bootstrap), makes the dist folder
# (setup.exe, UnzDll.dll, both signed, and the sample application packed as
# qptinst.ilb, with SHA256SUMS) and opens the wizard in install mode under
# Wine:
#  - on your X display when DISPLAY names a reachable one (a normal
#    interactive run on a private copy of the prepared Wine prefix);
#  - otherwise headless in an Xvfb of its own, where our automation helper
#    (tests/e2e/WalkWizard.cpp) runs every job for real, like a user: the
#    install of the sample, the codec-pack download against a local server
#    of its own, a repair, and the uninstall as the "Uninstall" link starts
#    it; it saves a PNG of every page in $BUILD_DIR/screenshots/ and prints
#    what the install created and what the uninstall removed and kept.
# Everything lands in a private copy of the prepared Wine prefix, thrown
# away at the end; CORVANA_KEEP_PREFIX=1 keeps it and prints where it is.
#   scripts/run.sh [--docs] [--no-bootstrap]
# --docs also copies the README's pictures from this walk into docs/.
set -euo pipefail
started=$SECONDS
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
. "$here/xvfb.sh"

docs=0
build_args=()
for a in "$@"; do
  case $a in
    --docs) docs=1 ;;
    *) build_args+=("$a") ;;
  esac
done
"$here/build.sh" "${build_args[@]}"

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
# (the prepared prefix carries Wine's Marlett font for the title bars'
# buttons: tests/wine/prefix.sh)
[ -f "$prefix/drive_c/windows/Fonts/marlett.ttf" ] ||
  echo "run.sh: no Marlett font in the prefix (package fonts-wine): title bars show letters for their buttons" >&2
cleanup() {
  if [ "${CORVANA_KEEP_PREFIX:-0}" = 1 ]; then
    WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
    echo "run.sh: the Wine prefix with the installation is kept at $prefix"
    echo "  application: $prefix/drive_c/Program Files/Corvana II (or Program Files (x86))"
    echo "  documents:   $prefix/drive_c/users/Public/Documents/Norvex2"
    echo "  data:        $prefix/drive_c/ProgramData/Norvex2"
  else
    prefix_discard "$prefix"; rmdir "$prefix" 2>/dev/null || true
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
timeout 400 "$REPO_ROOT/tests/wine/winerun.sh" "$walker" "$(winpath "$dist")" "$(winpath "$shots")" &
wait $!
rc=$?
set -e

shopt -s nullglob
pngs=()
for bmp in "$shots"/*.bmp; do
  png="${bmp%.bmp}.png"
  # a palette of 256 colours, undithered: the wizard's pages have few
  # colours, and the files stay a few tens of KB; a shot of the whole
  # screen (a message box over the wizard) is cut down to what is on it
  trim=()
  [ "$(identify -format %w "$bmp")" -ge 1280 ] && trim=(-trim +repage)
  convert "$bmp" "${trim[@]}" +dither -colors 256 "PNG8:$png" && rm -f "$bmp" && pngs+=("$png")
done
echo
echo "Screenshots of the wizard (${#pngs[@]}, $(du -ch "${pngs[@]}" 2>/dev/null | tail -1 | cut -f1) in all):"
for p in "${pngs[@]}"; do echo "  $p"; done
[ "$rc" = 0 ] || { echo "run.sh: the walk through the wizard reported problems (exit $rc)" >&2; exit 1; }

if [ "$docs" = 1 ]; then
  # the README's pictures: one per job, the last shot of each
  pick() { local f; f=$(ls "$shots"/*-"$1".png 2>/dev/null | tail -1); echo "$f"; }
  for job in install:install-Pg7-Close download:download-pack-ran repair:repair-Pg30-rows \
             uninstall:uninstall-Pg10-question; do
    src=$(pick "${job#*:}")
    if [ -n "$src" ]; then
      cp "$src" "$REPO_ROOT/docs/${job%%:*}.png"
      echo "docs/${job%%:*}.png <- $(basename "$src")"
    else
      echo "run.sh: no screenshot ${job#*:} for docs/${job%%:*}.png" >&2
      exit 1
    fi
  done
fi
echo "run.sh: done in $((SECONDS - started)) s"
