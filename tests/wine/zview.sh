#!/usr/bin/env bash
# The view of the machine that test prefixes get as drive Z:. A prefix maps
# Z: to the whole unix root by default, so a path fault in a test could reach
# any file of the machine. The test command instead gives every prefix copy
# a Z: that holds only what the tests need, each under its own unix path (so
# "Z:" + a unix path still names it), read-only:
#   the repository (sources, test data, and the build folder inside it),
#   the build folder when it lies elsewhere,
#   /usr/bin/python3 (the download tests' local HTTP server).
# Read-only bind mounts (root only): where this machine cannot mount, no view
# is made and the prefixes keep Z: as Wine made it (the test command says so).
#
#   zview.sh up VIEW      makes the view; exits 77 when it cannot mount
#   zview.sh down VIEW    detaches every mount and removes the empty folders
# VIEW is never removed with its contents: its mounts are the real folders.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/common.sh"

cmd=${1:-} view=${2:-}
[ -n "$view" ] || { echo "usage: zview.sh up|down VIEW" >&2; exit 2; }

mounts_under() {
  findmnt -rn -o TARGET 2>/dev/null | grep -F "$1/" | sort -r
}

down() {
  [ -d "$view" ] || return 0
  local v m
  v=$(cd "$view" && pwd -P)
  while IFS= read -r m; do
    umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true
  done < <(mounts_under "$v")
  if [ -n "$(mounts_under "$v")" ]; then
    echo "zview: mounts left under $v" >&2
    return 1
  fi
  # only what up made: folders, and the empty files that were mount points
  find "$v" -depth \( -type d -empty -o -type f -empty \) -delete 2>/dev/null
  return 0
}

# bind SOURCE: mounts SOURCE read-only at VIEW/SOURCE
bind() {
  local src=$1 dst="$view$1"
  if [ -d "$src" ]; then mkdir -p "$dst"; else mkdir -p "$(dirname "$dst")" && : >"$dst"; fi
  mount --bind "$src" "$dst" 2>/dev/null && mount -o remount,bind,ro "$dst" 2>/dev/null
}

case "$cmd" in
  up)
    down || exit 1
    mkdir -p "$view"
    view=$(cd "$view" && pwd -P)
    build=$(cd "$BUILD_DIR" && pwd -P)
    repo=$(cd "$REPO_ROOT" && pwd -P)
    sources=("$repo")
    case "$build/" in "$repo"/*) ;; *) sources+=("$build") ;; esac
    for s in "${sources[@]}"; do
      if ! bind "$s"; then
        down
        echo "zview: cannot make read-only mounts here (needs root); drive Z: stays the whole machine" >&2
        exit 77
      fi
    done
    # the interpreter under the name the tests start it by
    if [ ! -e "$view/usr/bin/python3" ]; then
      mkdir -p "$view/usr/bin" && : >"$view/usr/bin/python3" &&
        mount --bind "$(readlink -f /usr/bin/python3)" "$view/usr/bin/python3" &&
        mount -o remount,bind,ro "$view/usr/bin/python3" || { down; exit 77; }
    fi
    echo "$view" ;;
  down) down ;;
  *) echo "usage: zview.sh up|down VIEW" >&2; exit 2 ;;
esac
