#!/usr/bin/env bash
# Runs a test program on a private copy of the prepared prefix in which
# symbolic links to folders and files outside have been planted, then checks
# from the Linux side that every target is still there, whole.
#
#   with_links.sh program.exe [args...]
#
# Wine cannot make Windows links (junctions, symbolic links), but it shows a
# unix symbolic link to a folder as a folder reparse point (0x410) and one to
# a file as a plain file, and deleting through either by path reaches the
# target. So these links are made here, with ln, before the program starts.
# The prefix kind follows CORVANA_WINEARCH, as for every test.
#
# Planted (all inside the copy's drive_c; targets under C:\outside):
#   C:\outside\full\one.txt, C:\outside\full\deep\two.txt   a folder with files
#   C:\outside\empty\                                        an empty folder
#   C:\outside\file.txt                                      a file
#   C:\linktree\plain.txt, C:\linktree\sub\inner.txt         plain entries, and
#   C:\linktree\dirlink -> full, C:\linktree\emptylink -> empty,
#   C:\linktree\filelink.txt -> file.txt, C:\linktree\sub\deeplink -> full
#   C:\toplink -> full
#   C:\ProgramData\Norvex2\planted -> full
#   C:\ProgramData\Norvex2\plantedfile.txt -> file.txt
#   C:\linktemp\_del.bat -> C:\outside\victim-bat.txt, and
#   C:\linktemp\Corvana II Setup.log -> C:\outside\victim-log.txt: the names
#   the elevated program once wrote in the temporary folder (a test uses
#   C:\linktemp as the temporary folder of the programs it starts)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
. "$repo/scripts/common.sh"
. "$repo/tests/wine/wineenv.sh"
. "$repo/tests/wine/clone.sh"

template=$("$repo/tests/wine/prefix.sh") || { echo "with_links: no prepared Wine prefix" >&2; exit 127; }
prefix=$(prefix_clone "$template")
trap 'prefix_discard "$prefix"' EXIT
trap 'exit 130' INT TERM
c=$prefix/drive_c

# a deletion test never runs where the prefix links out of itself
if [ -n "$(find "$c/users" -maxdepth 2 -type l)" ]; then
  echo "with_links: the prefix links its user folders out of itself; not run" >&2
  exit 1
fi

mkdir -p "$c/outside/full/deep" "$c/outside/empty" "$c/linktree/sub" "$c/ProgramData/Norvex2" \
  "$c/linktemp"
echo victim >"$c/outside/victim-bat.txt"
echo victim >"$c/outside/victim-log.txt"
ln -s "$c/outside/victim-bat.txt" "$c/linktemp/_del.bat"
ln -s "$c/outside/victim-log.txt" "$c/linktemp/Corvana II Setup.log"
echo one >"$c/outside/full/one.txt"
echo two >"$c/outside/full/deep/two.txt"
echo file >"$c/outside/file.txt"
echo plain >"$c/linktree/plain.txt"
echo inner >"$c/linktree/sub/inner.txt"
ln -s "$c/outside/full" "$c/linktree/dirlink"
ln -s "$c/outside/empty" "$c/linktree/emptylink"
ln -s "$c/outside/file.txt" "$c/linktree/filelink.txt"
ln -s "$c/outside/full" "$c/linktree/sub/deeplink"
ln -s "$c/outside/full" "$c/toplink"
ln -s "$c/outside/full" "$c/ProgramData/Norvex2/planted"
ln -s "$c/outside/file.txt" "$c/ProgramData/Norvex2/plantedfile.txt"

CORVANA_WINEPREFIX=$prefix "$repo/tests/wine/winerun.sh" "$@"
rc=$?

lost() { echo "with_links: a link target was touched: $1" >&2; rc=1; }
[ "$(cat "$c/outside/full/one.txt" 2>/dev/null)" = one ] || lost "outside/full/one.txt"
[ "$(cat "$c/outside/full/deep/two.txt" 2>/dev/null)" = two ] || lost "outside/full/deep/two.txt"
[ "$(cat "$c/outside/file.txt" 2>/dev/null)" = file ] || lost "outside/file.txt"
[ -d "$c/outside/empty" ] || lost "outside/empty"
[ "$(cat "$c/outside/victim-bat.txt" 2>/dev/null)" = victim ] || lost "outside/victim-bat.txt"
[ "$(cat "$c/outside/victim-log.txt" 2>/dev/null)" = victim ] || lost "outside/victim-log.txt"
[ -L "$c/linktemp/_del.bat" ] || lost "linktemp/_del.bat (the link itself)"
[ -L "$c/linktemp/Corvana II Setup.log" ] || lost "linktemp/Corvana II Setup.log (the link itself)"
exit $rc
