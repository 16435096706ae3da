#!/usr/bin/env bash
# Runs one Windows program under Wine on a private, clean copy of the prepared
# prefix, then throws the copy away. Used as CMake's cross-compiling emulator,
# so every test (and every test listing) gets a state of its own.
#
#   winerun.sh program.exe [args...]
#
# CORVANA_KEEP_PREFIX=1 keeps the copy and prints where it is.
# CORVANA_WINEPREFIX=dir runs in that prefix instead (no copy, nothing removed).
# CORVANA_SESSION=name runs in a copy shared by every run with that name (and
#   prefix kind) and keeps its Wine session warm: for programs whose cases
#   change nothing in the prefix (tables of pure functions), a case then costs
#   a process start instead of a Wine start. The test command's sweep ends
#   those sessions and removes their copies.
# CORVANA_WINE_TIMEOUT=seconds (default 270) ends the program when it runs
#   longer, shorter than the test's own limit, so that this script still
#   ends the Wine session and removes the copy (a test runner's timeout kills
#   without a chance to clean up).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/common.sh"
. "$here/wineenv.sh"
. "$here/clone.sh"

template=$("$here/prefix.sh") || { echo "winerun: no prepared Wine prefix" >&2; exit 127; }
# a view for drive Z: that is not (or no longer) mounted would hide the
# program itself: say so instead of letting Wine fail to find it
if [ -n "${CORVANA_ZVIEW:-}" ] && [ ! -f "$CORVANA_ZVIEW$(cd "$REPO_ROOT" && pwd -P)/CMakeLists.txt" ]; then
  echo "winerun: the view for drive Z: ($CORVANA_ZVIEW) is not mounted (tests/wine/zview.sh up)" >&2
  exit 127
fi

prog=$1; shift; name=${prog##*/}

# a case of a suite that its program lists as sharing a session
# (<program>.shared-suites, written by the build) runs in that session
if [ -z "${CORVANA_WINEPREFIX:-}" ] && [ -z "${CORVANA_SESSION:-}" ] &&
   [ -f "${prog%.exe}.shared-suites" ]; then
  for a in "$@"; do
    case "$a" in
      --gtest_filter=*)
        f=${a#--gtest_filter=}
        case "$f" in *[:*?-]*) ;; *)  # one case, named exactly
          grep -qxF "${f%%.*}" "${prog%.exe}.shared-suites" && CORVANA_SESSION=${name%.exe} ;;
        esac ;;
    esac
  done
fi

owned=0
if [ -n "${CORVANA_WINEPREFIX:-}" ]; then
  export WINEPREFIX=$CORVANA_WINEPREFIX
elif [ -n "${CORVANA_SESSION:-}" ]; then
  session="$CLONES_DIR/session-$CORVANA_SESSION-$CORVANA_WINEARCH"
  mkdir -p "$CLONES_DIR"
  (
    flock 8
    if [ ! -d "$session" ]; then
      copy=$(prefix_clone "$template")
      # persistent until the sweep ends it
      # (without the lock: the server lives on after this run)
      WINEPREFIX=$copy wineserver -p </dev/null >/dev/null 2>&1 8>&-
      mv "$copy" "$session"
    fi
  ) 8>"$CLONES_DIR/session.lock"
  export WINEPREFIX=$session
  owned=2
else
  WINEPREFIX=$(prefix_clone "$template")
  export WINEPREFIX
  owned=1
fi

out=""; err=""
cleanup() {
  rm -f "$out" "$err"
  case "$owned" in
    1)
      if [ "${CORVANA_KEEP_PREFIX:-0}" = 1 ]; then
        echo "winerun: prefix kept at $WINEPREFIX" >&2
        wineserver -k >/dev/null 2>&1 || true
      else
        # off the test's critical path: the session's end and the removal
        # go on in the background, with nothing of ctest's output inherited
        ( prefix_discard "$WINEPREFIX" ) </dev/null >/dev/null 2>&1 &
      fi ;;
    2) ;;  # the shared session stays warm
    *) wineserver -k >/dev/null 2>&1 || true ;;
  esac
}
# a run stopped by a timeout or Ctrl-C leaves no copy behind either
trap cleanup EXIT
trap 'exit 130' INT TERM

out=$(mktemp); err=$(mktemp)
limit=${CORVANA_WINE_TIMEOUT:-270}
# Wine's helper processes inherit our output handles; giving them files
# instead of ctest's pipes keeps a test from waiting for them.
# (in the background, so that a stop signal reaches the trap at once)
# with the view as drive Z:, the program is named by its Z: path (a unix path
# outside every drive would start it as \\?\unix\...)
case "$prog" in
  /*) [ -n "${CORVANA_ZVIEW:-}" ] && prog="Z:$(printf '%s' "$prog" | tr / '\\')" ;;
esac
# and starts in the view's copy of the working folder: Wine names the
# current folder by the drive it lies under, and outside every drive a
# program could not go back to the folder it started in
if [ -n "${CORVANA_ZVIEW:-}" ] && [ -d "$CORVANA_ZVIEW$(pwd -P)" ]; then
  cd "$CORVANA_ZVIEW$(pwd -P)" || exit 1
fi
timeout -k 10 "$limit" wine "$prog" "$@" >"$out" 2>"$err" </dev/null &
wait $!
rc=$?
cat "$out"
grep -v -E '^ALSA lib|^(0[0-9a-f]+:)?fixme:|^(0[0-9a-f]+:)?err:ole:|^(0[0-9a-f]+:)?err:wineboot:process_run_key|^Could not find Wine Gecko|^Could not load wine-gecko' "$err" >&2 || true
if [ "$rc" = 124 ] || [ "$rc" = 137 ]; then
  echo "winerun: ${name} ran longer than ${limit} s and was stopped" >&2
fi
exit $rc
