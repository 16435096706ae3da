#!/usr/bin/env bash
# Ends what earlier test runs of this build left behind in its folder of
# prefix copies (CORVANA_CLONES): a test killed by the test runner's timeout
# gets no chance to clean up, and Wine's processes outlive it.
#   sweep.sh            every copy: mounts detached, Wine sessions ended,
#                       copies removed
# Wine processes whose prefix lies in that folder but whose copy is gone are
# killed: their server directory is keyed by the copy's inode, which a new
# copy may get again.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/common.sh"
. "$here/wineenv.sh"
. "$here/clone.sh"

[ -d "$CLONES_DIR" ] || exit 0
dir=$(cd "$CLONES_DIR" && pwd -P)

# 1. mounts inside the folder (deepest first), so that no removal below can
#    reach into them
while IFS= read -r m; do
  umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true
done < <(findmnt -rn -o TARGET 2>/dev/null | grep -F "$dir/" | sort -r)

# 2. the Wine sessions of copies that still exist
for copy in "$dir"/*/; do
  copy=${copy%/}
  [ -d "$copy/dosdevices" ] || continue
  WINEPREFIX=$copy timeout 20 wineserver -k >/dev/null 2>&1 || true
done

# 3. Wine processes of copies that are gone (or did not end)
for p in /proc/[0-9]*; do
  env=$({ tr '\0' '\n' <"$p/environ"; } 2>/dev/null | sed -n 's/^WINEPREFIX=//p')
  case "$env" in
    "$dir"/*|"$CLONES_DIR"/*) kill -9 "${p#/proc/}" 2>/dev/null || true ;;
  esac
done

# 4. the copies themselves; never across into another file system
if [ -n "$(findmnt -rn -o TARGET 2>/dev/null | grep -F "$dir/")" ]; then
  echo "sweep: mounts left under $dir; copies not removed" >&2
  exit 1
fi
for copy in "$dir"/*; do
  [ -e "$copy" ] || continue
  rm -rf --one-file-system "$copy"
done
exit 0
