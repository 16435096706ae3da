#!/usr/bin/env bash
# Fails when a program imports a library that setup.exe's first page does
# not need: such a library (and what it loads itself) would be loaded before
# the window can show. The others are loaded on their first call
# (cmake/delayload).
#   first_page_imports.sh <objdump> <program>
set -euo pipefail
objdump=$1 program=$2
# the C runtime, the kernel, the windows and their drawing, the common
# controls (the themed standard controls and the subclassing of every
# control), the registry and access rights
first_page="kernel32.dll msvcrt.dll user32.dll gdi32.dll comctl32.dll advapi32.dll"
dlls=$("$objdump" -p "$program" | awk '/^[[:space:]]*DLL Name:/ { print tolower($3) }' | sort -u)
if [ -z "$dlls" ]; then
  echo "FAIL: no imports read from $program (objdump's format?)"
  exit 1
fi
bad=0
for d in $dlls; do
  case " $first_page " in
    *" $d "*) ;;
    *) echo "$(basename "$program") imports $d: not needed by the first page"; bad=1 ;;
  esac
done
echo "$(basename "$program"): imports" $dlls
exit $bad
