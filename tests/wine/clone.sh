# Private copies of the prepared Wine prefix (sourced).
# Hard links make a copy cheap; the files Wine rewrites in place (the
# registry) are copied for real so that the prepared prefix never changes.
#
# Copies live in CORVANA_CLONES (the test command gives each build folder its
# own, so that its sweeps never touch another build's runs), by default in
# the dependency cache.
CLONES_DIR=${CORVANA_CLONES:-$DEPS_ROOT/clones}

# prefix_clone TEMPLATE -> prints the path of a new copy
prefix_clone() {
  local template=$1 copy
  mkdir -p "$CLONES_DIR"
  copy=$(mktemp -d "$CLONES_DIR/p.XXXXXX")
  rmdir "$copy"
  cp -al "$template" "$copy"
  local f
  for f in "$template"/*.reg; do
    cp --remove-destination "$f" "$copy/$(basename "$f")"
  done
  # drive Z: shows only the test command's view of the machine (zview.sh)
  if [ -n "${CORVANA_ZVIEW:-}" ]; then
    ln -sfn "$CORVANA_ZVIEW" "$copy/dosdevices/z:"
  fi
  echo "$copy"
}

# prefix_discard COPY: ends the copy's Wine processes and removes what it
# holds. Mounts left inside it (a test killed before its own cleanup) are
# detached first, and the removal never crosses into another file system.
# The copy's folder itself stays, empty, until the test command's sweep:
# Wine keys a session's server by the prefix folder's inode, and a new copy
# given the inode of one just removed could meet that session while it ends.
prefix_discard() {
  [ -n "${1:-}" ] && [ -d "$1" ] || return 0
  WINEPREFIX=$1 timeout 20 wineserver -k >/dev/null 2>&1 || true
  local m
  while IFS= read -r m; do
    umount -l "$m" 2>/dev/null || true
  done < <(findmnt -rn -o TARGET 2>/dev/null | grep -F "$1/" | sort -r)
  find "$1" -mindepth 1 -maxdepth 1 -exec rm -rf --one-file-system {} + 2>/dev/null || true
}
