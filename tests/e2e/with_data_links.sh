#!/usr/bin/env bash
# Runs one case of the data-folder attacks (DataFolderAttackE2eTest.cpp) on
# a private copy of the prepared prefix, then checks from the Linux side that
# the link's target kept its files, unix mode and extended attributes (the
# access list Wine stores, DOS attributes).
#
#   with_data_links.sh CASE program.exe [args...]
#
# CASE is the test's name: LinkBeforeFreshInstall, SwappedAfterTheTree or
# LinkBeforeRepair. Wine cannot make Windows links, but it shows a unix
# symbolic link to a folder as a folder reparse point, and it follows it by
# path; so the links are made here, with ln:
#   C:\outside\appdata\keep.txt   the target, a folder that is not setup's
#   LinkBeforeFreshInstall        C:\ProgramData\Norvex2 -> the target, now
#   SwappedAfterTheTree,          when C:\seam\swap appears (made by setup.exe
#   LinkBeforeRepair              at its pause after the tree, or by the
#                                 test), C:\ProgramData\Norvex2 is moved away
#                                 and the link made in its place; then
#                                 C:\seam\swap.go tells that it is done
# The prefix kind follows CORVANA_WINEARCH, as for every test.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
. "$repo/scripts/common.sh"
. "$repo/tests/wine/wineenv.sh"
. "$repo/tests/wine/clone.sh"

case_name=${1:?case}
shift
template=$("$repo/tests/wine/prefix.sh") || { echo "with_data_links: no prepared Wine prefix" >&2; exit 127; }
prefix=$(prefix_clone "$template")
watcher=
cleanup() {
  if [ -n "$watcher" ]; then kill "$watcher" 2>/dev/null; wait "$watcher" 2>/dev/null; fi
  prefix_discard "$prefix"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
c=$prefix/drive_c

if [ -n "$(find "$c/users" -maxdepth 2 -type l)" ]; then
  echo "with_data_links: the prefix links its user folders out of itself; not run" >&2
  exit 1
fi

target=$c/outside/appdata
mkdir -p "$target" "$c/seam"
echo keep >"$target/keep.txt"
chmod 755 "$target"
chmod 644 "$target/keep.txt"
data=$c/ProgramData/Norvex2

# swaps the application-data folder for the link once the marker appears
# (at most 3 minutes)
swap_when_asked() {
  local i
  for ((i = 0; i < 1800; i++)); do
    if [ -e "$c/seam/swap" ]; then
      [ -e "$data" ] && mv "$data" "$data.away"
      ln -s "$target" "$data"
      touch "$c/seam/swap.go"
      return 0
    fi
    sleep 0.1
  done
}

case $case_name in
  LinkBeforeFreshInstall) ln -s "$target" "$data" ;;
  SwappedAfterTheTree)
    export CORVANA_TEST_AFTER_TREE='C:\seam\swap'
    swap_when_asked &
    watcher=$! ;;
  LinkBeforeRepair)
    swap_when_asked &
    watcher=$! ;;
  *) echo "with_data_links: unknown case $case_name" >&2; exit 2 ;;
esac

state() {
  local p
  for p in "$target" "$target/keep.txt"; do
    printf '%s %s\n' "${p#$c/}" "$(stat -c %a "$p" 2>/dev/null)"
    getfattr -d -m - --absolute-names "$p" 2>/dev/null | sed "s|$c/||"
  done
  ls -A "$target"
}
before=$(state)

CORVANA_WINEPREFIX=$prefix "$repo/tests/wine/winerun.sh" "$@" --gtest_filter="DataFolderAttackE2E.$case_name"
rc=$?

after=$(state)
if [ "$before" != "$after" ]; then
  echo "with_data_links: the link's target changed" >&2
  diff <(echo "$before") <(echo "$after") >&2
  rc=1
fi
[ "$(cat "$target/keep.txt" 2>/dev/null)" = keep ] || { echo "with_data_links: keep.txt lost" >&2; rc=1; }
exit $rc
