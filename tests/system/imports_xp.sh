#!/usr/bin/env bash
# Fails when setup.exe or UnzDll.dll imports a function that Windows XP SP3
# does not have, so that the loader would refuse to start them there.
#
#   imports_xp.sh <cross compiler> <objdump> <0x0501|0x0500> <program>...
#
# How the list of what XP has is made: from the toolchain's own headers.
# mingw-w64 declares every Windows function only for the Windows versions
# that have it (#if _WIN32_WINNT >= 0x0600 and the like), so the functions
# declared when the headers are compiled for XP (_WIN32_WINNT=0x0501, the
# Internet Explorer 6 of XP SP3) are the ones XP's system libraries export.
# The C runtime's functions (msvcrt.dll) come from its headers for the
# msvcrt.dll of Windows XP (__MSVCRT_VERSION__=0x0700), and its start-up
# entry points, which no public header declares, from the short list
# below. An import is accepted only from a library of that system (the
# list of libraries below) and only when its name is declared there. The
# headers are not a perfect record (a few functions are declared without a
# version guard), so this catches what the compiler would: a function
# newer than XP used through its declaration in the headers.
#
# With 0x0500 it checks Windows 2000 the same way, also against the few
# functions that came with XP but that the headers declare for every
# version (listed below). setup.exe cannot start on Windows 2000: the C
# runtime's thread library (winpthreads, which the posix thread model of
# the compiler links in) imports AddVectoredExceptionHandler, and the C++
# library's thread_local support GetModuleHandleExW, both first in XP.
set -euo pipefail
cxx=$1 objdump=$2 winnt=$3
shift 3

# the system libraries of XP SP3 that setup.exe and UnzDll.dll may import
known_dlls="kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll
comctl32.dll shlwapi.dll msvcrt.dll ntdll.dll comdlg32.dll version.dll winmm.dll msacm32.dll"
# the C runtime's start-up entry points in XP's msvcrt.dll (mingw-w64's
# start-up code calls them; msvcrt.dll has had them since Windows NT 4)
crt_startup="__getmainargs __wgetmainargs __initenv __winitenv __set_app_type __p__fmode __p__commode __p__environ
__p___argc __p___argv __p__acmdln __setusermatherr _initterm _amsg_exit _cexit _exit _onexit
__dllonexit __lconv_init __iob_func _XcptFilter _lock _unlock ___lc_codepage_func
___mb_cur_max_func __mb_cur_max _iob _acmdln _fmode _commode _errno _msize _beginthreadex
_endthreadex _setjmp3 _vsnprintf _snprintf _strdup _wcsdup _stricmp _strnicmp _wcsicmp
__C_specific_handler _fpreset"

# first in Windows XP (or XP SP1), declared by the headers without a guard
after_2000="AddVectoredExceptionHandler RemoveVectoredExceptionHandler GetModuleHandleExA
GetModuleHandleExW SetDllDirectoryA SetDllDirectoryW GetDllDirectoryA GetDllDirectoryW
GetNativeSystemInfo IsWow64Process GetSystemWow64DirectoryA GetSystemWow64DirectoryW
AttachConsole GetProcessId GetSystemTimes"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# every function the headers declare for that Windows
cat > "$work/all.c" <<'EOF'
#include <windows.h>
#include <commctrl.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <shellapi.h>
#include <objbase.h>
#include <oleauto.h>
#include <winver.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>
#include <commdlg.h>
#include <winternl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <time.h>
#include <locale.h>
#include <signal.h>
#include <process.h>
#include <io.h>
#include <math.h>
#include <malloc.h>
#include <errno.h>
#include <ctype.h>
#include <direct.h>
#include <fcntl.h>
#include <setjmp.h>
#include <float.h>
#include <sys/stat.h>
#include <sys/timeb.h>
#include <sys/utime.h>
EOF
"$cxx" -x c -E -P -D_WIN32_WINNT="$winnt" -DWINVER="$winnt" -D_WIN32_IE=0x0600 \
    -DNTDDI_VERSION="${winnt}0300" -D__MSVCRT_VERSION__=0x0700 -DWIN32_LEAN_AND_MEAN \
    "$work/all.c" > "$work/all.i"
"$cxx" -x c -E -dM -D_WIN32_WINNT="$winnt" -DWINVER="$winnt" -D_WIN32_IE=0x0600 \
    -DNTDDI_VERSION="${winnt}0300" -D__MSVCRT_VERSION__=0x0700 -DWIN32_LEAN_AND_MEAN \
    "$work/all.c" > "$work/macros"
# declared functions, and the names the headers define as another (the C
# runtime's _wfindfirst is _wfindfirst32 in the headers, msvcrt.dll has both)
{
    grep -oE '\b[A-Za-z_][A-Za-z0-9_]*[[:space:]]*\(' "$work/all.i" | tr -d '( \t'
    awk '$1 == "#define" && $3 ~ /^[A-Za-z_][A-Za-z0-9_]*$/ { sub(/\(.*/, "", $2); print $2 }' \
        "$work/macros"
} | sort -u > "$work/declared"
printf '%s\n' $crt_startup | sort -u > "$work/startup"
printf '%s\n' $known_dlls > "$work/dlls"
if [ "$winnt" = 0x0500 ]; then
    printf '%s\n' $after_2000 | sort -u > "$work/newer"
else
    : > "$work/newer"
fi

status=0
for program in "$@"; do
    # "DLL Name: x.dll" then "\t<hint>\t<name>" lines, from the import table
    "$objdump" -p "$program" | awk '
        /^[[:space:]]*DLL Name:/ { dll = tolower($3); next }
        dll != "" && /^[[:space:]]*$/ { next }
        dll != "" && /^[[:space:]]*[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+[A-Za-z_?@]/ && NF == 3 { print dll "!" $3 }
        /^[[:space:]]*(The Export|PE File Base Relocations)/ { dll = "" }
    ' | sort -u > "$work/imports"
    count=$(wc -l < "$work/imports")
    if [ "$count" -eq 0 ]; then
        echo "FAIL: no imports read from $program (objdump's format?)"
        status=1
        continue
    fi
    bad=0
    while IFS='!' read -r dll fn; do
        if ! grep -qx "$dll" "$work/dlls"; then
            echo "$(basename "$program"): $dll!$fn: not a library of that Windows"
            bad=$((bad + 1))
        elif grep -qx "$fn" "$work/newer"; then
            echo "$(basename "$program"): $dll!$fn: first in a later Windows"
            bad=$((bad + 1))
        elif grep -qx "$fn" "$work/declared"; then
            :
        elif [ "$dll" = msvcrt.dll ] && grep -qx "$fn" "$work/startup"; then
            :
        else
            echo "$(basename "$program"): $dll!$fn: not declared for _WIN32_WINNT=$winnt"
            bad=$((bad + 1))
        fi
    done < "$work/imports"
    echo "$(basename "$program"): $count imports, $bad not on that Windows"
    [ "$bad" -eq 0 ] || status=1
done
exit $status
