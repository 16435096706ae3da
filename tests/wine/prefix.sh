#!/usr/bin/env bash
# Prints the path of the prepared Wine prefix, making it first when needed.
#   prefix.sh            the kind named by CORVANA_WINEARCH (default win32)
#   prefix.sh --check    exits 1 when the prepared prefix is no longer as it
#                        was made (see the listing below)
# The prefix is made once per kind, Wine version and version of this script,
# under a lock, and marked ready with a file of its own (system.reg appears
# before Wine has finished writing the prefix).
#
# Wine links the current user's folders (Desktop, Documents, Downloads ...)
# to the unix home folder. Our tests delete trees (the uninstall), so every
# prepared prefix has those links replaced by plain, empty folders: nothing a
# test does inside the prefix can reach the machine's own files.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/common.sh"
. "$here/wineenv.sh"

key=$( { wine --version; cat "$0" "$here/wineenv.sh"; } | sha1sum | cut -c1-12)
prefix="$DEPS_ROOT/wineprefix-$CORVANA_WINEARCH-$key"

# Copies share the prepared prefix's files through hard links: a test that
# writes a file in place or changes its mode through a copy changes the
# prepared prefix for every later test. The listing (name, type, size,
# modification time, mode and link target of every entry) taken when it was
# made shows such a change.
listing() {
  (cd "$1" && find . -mindepth 1 -path ./.corvana-ready -prune -o -path ./.corvana-listing -prune -o \
     -printf '%P\t%y\t%s\t%T@\t%m\t%l\n' | LC_ALL=C sort)
}
if [ "${1:-}" = --check ]; then
  [ -f "$prefix/.corvana-ready" ] || exit 0
  changed=$(listing "$prefix" | diff "$prefix/.corvana-listing" - 2>&1) && exit 0
  echo "prefix.sh: the prepared $CORVANA_WINEARCH prefix $prefix was changed after it was made:" >&2
  echo "$changed" | head -n 20 >&2
  exit 1
fi
[ -f "$prefix/.corvana-ready" ] && { echo "$prefix"; exit 0; }

mkdir -p "$DEPS_ROOT"
exec 9>"$DEPS_ROOT/wineprefix-$CORVANA_WINEARCH.lock"
flock 9
if [ ! -f "$prefix/.corvana-ready" ]; then
  rm -rf "$prefix"
  export WINEPREFIX=$prefix
  # Made without a display: a session started without one makes later GUI
  # runs fail, so nothing of it may survive (wineserver -k below).
  env -u DISPLAY wineboot -i >/dev/null 2>&1
  # Without a window manager, hiding or destroying a window costs about 2 s
  # unless Wine leaves window management to itself.
  env -u DISPLAY wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  env -u DISPLAY wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d Y /f >/dev/null 2>&1
  # The sound drivers are switched off (wineenv.sh); an empty driver list
  # lets the audio device enumeration, and with it the DirectX diagnostics
  # provider, start cleanly instead of failing.
  env -u DISPLAY wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /t REG_SZ /d "" /f >/dev/null 2>&1
  wineserver -w
  wineserver -k >/dev/null 2>&1 || true
  [ -f "$prefix/system.reg" ] || { echo "prefix.sh: wineboot failed" >&2; exit 1; }
  # the user folders become plain folders inside the prefix
  while IFS= read -r link; do
    rm -f "$link" && mkdir "$link"
  done < <(find "$prefix/drive_c/users" -mindepth 1 -type l)
  if [ -n "$(find "$prefix/drive_c/users" -type l)" ]; then
    echo "prefix.sh: links left under drive_c/users:" >&2
    find "$prefix/drive_c/users" -type l >&2
    exit 1
  fi
  # the symbol font of the title bars' buttons (package fonts-wine): Debian's
  # Wine does not look for it where that package puts it, so without a copy
  # in the prefix every title bar shows letters where its buttons' glyphs go
  if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
    cp /usr/share/wine/fonts/marlett.ttf "$prefix/drive_c/windows/Fonts/"
  fi
  listing "$prefix" >"$prefix/.corvana-listing"
  touch "$prefix/.corvana-ready"
fi
echo "$prefix"
