# Private copies of the prepared Wine prefix (sourced).
# Hard links make a copy cheap; the files Wine rewrites in place (the
# registry) are copied for real so that the prepared prefix never changes.

# prefix_clone TEMPLATE -> prints the path of a new copy
prefix_clone() {
  local template=$1 clones="$DEPS_ROOT/clones" copy
  mkdir -p "$clones"
  copy=$(mktemp -d "$clones/p.XXXXXX")
  rmdir "$copy"
  cp -al "$template" "$copy"
  local f
  for f in "$template"/*.reg; do
    cp --remove-destination "$f" "$copy/$(basename "$f")"
  done
  echo "$copy"
}

# prefix_discard COPY: ends the copy's Wine processes and removes it
prefix_discard() {
  [ -n "${1:-}" ] && [ -d "$1" ] || return 0
  WINEPREFIX=$1 wineserver -k >/dev/null 2>&1 || true
  rm -rf "$1"
}
