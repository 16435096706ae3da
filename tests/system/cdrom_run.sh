#!/usr/bin/env bash
# Runs a test program in a private copy of the prepared prefix whose drive F:
# is a "cdrom" drive (a folder of the copy), so the program sees a real
# volume without persistent access lists.
#   cdrom_run.sh program.exe [args...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wine_dir="$here/../wine"
. "$here/../../scripts/common.sh"
. "$wine_dir/wineenv.sh"
. "$wine_dir/clone.sh"

template=$("$wine_dir/prefix.sh") || { echo "cdrom_run: no prepared Wine prefix" >&2; exit 127; }
copy=$(prefix_clone "$template")
trap 'prefix_discard "$copy"' EXIT
trap 'exit 130' INT TERM

mkdir -p "$copy/drive_c/cdrom-volume/Norvex2"
rm -f "$copy/dosdevices/f:"
ln -s ../drive_c/cdrom-volume "$copy/dosdevices/f:"
# the mount manager reads the native view (a 64-bit prefix's 32-bit reg.exe
# would write below Wow6432Node)
view=(); [ "$CORVANA_WINEARCH" = win64 ] && view=(/reg:64)
WINEPREFIX=$copy wine reg add 'HKLM\Software\Wine\Drives' /v f: /t REG_SZ /d cdrom /f "${view[@]}" \
  >/dev/null 2>&1 </dev/null
WINEPREFIX=$copy wineserver -w
CORVANA_WINEPREFIX=$copy "$wine_dir/winerun.sh" "$@"
