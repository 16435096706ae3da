#!/usr/bin/env bash
# Builds the peers of the install bench from the files it generated:
#   tests/e2e/bench_peers.sh <work folder>
# makes <work>/nsis-zlib.exe and nsis-lzma.exe (NSIS installers of every
# file in <work>/src, one folder, silent with /S) and <work>/bench.msi (an
# MSI of them made by wixl, compressed cabinet inside); a peer whose tool is
# missing is left out with a note.
#   tests/e2e/bench_peers.sh onepage <out.exe>
# makes a one-page NSIS installer (the folder page, no files) titled
# "Bench Peer" (its window: "Bench Peer: Installation Folder"), for the
# start-up figure.
set -euo pipefail

if [ "${1:-}" = onepage ]; then
  out=$(realpath -m "$2")
  command -v makensis >/dev/null || { echo "no makensis (Debian nsis): no one-page peer" >&2; exit 1; }
  tmp=$(mktemp -d)
  cat >"$tmp/onepage.nsi" <<NSI
Name "Bench Peer"
Caption "Bench Peer"
OutFile "$out"
RequestExecutionLevel user
InstallDir "\$TEMP\\BenchPeer"
Page directory
Section
SectionEnd
NSI
  makensis -V1 "$tmp/onepage.nsi" >/dev/null
  rm -rf "$tmp"
  exit 0
fi

work=$(realpath "$1")
src=$work/src
[ -d "$src" ] || { echo "no $src" >&2; exit 1; }

if command -v makensis >/dev/null; then
  for kind in zlib lzma; do
    cat >"$work/nsis-$kind.nsi" <<NSI
Name "Bench Peer"
OutFile "$work/nsis-$kind.exe"
SetCompressor $kind
RequestExecutionLevel admin
InstallDir "\$PROGRAMFILES\\BenchPeer"
Section
SetOutPath "\$INSTDIR"
File /r "$src/*"
SectionEnd
NSI
    makensis -V1 "$work/nsis-$kind.nsi" >/dev/null
  done
else
  echo "no makensis (Debian nsis): NSIS peers left out" >&2
fi

if command -v wixl >/dev/null; then
  wxs=$work/bench.wxs
  {
    echo '<?xml version="1.0" encoding="utf-8"?>'
    echo '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">'
    echo '<Product Id="*" Name="Bench Peer" Language="1033" Version="1.0.0" Manufacturer="Bench"'
    echo '         UpgradeCode="6C1E7E4B-2D5F-4C8A-9B1E-3F0A5D7C2B90">'
    echo '<Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"/>'
    echo '<Media Id="1" Cabinet="files.cab" EmbedCab="yes"/>'
    echo '<Directory Id="TARGETDIR" Name="SourceDir"><Directory Id="ProgramFilesFolder">'
    echo '<Directory Id="INSTALLDIR" Name="BenchPeer">'
    i=0
    for f in "$src"/*; do
      i=$((i + 1))
      echo "<Component Id=\"c$i\" Guid=\"*\"><File Id=\"f$i\" Source=\"$(basename "$f")\" KeyPath=\"yes\"/></Component>"
    done
    echo '</Directory></Directory></Directory>'
    echo '<Feature Id="All" Level="1">'
    for j in $(seq 1 "$i"); do echo "<ComponentRef Id=\"c$j\"/>"; done
    echo '</Feature></Product></Wix>'
  } >"$wxs"
  # (wixl takes sources relative to where it runs)
  (cd "$src" && wixl -o "$work/bench.msi" "$wxs")
else
  echo "no wixl (Debian wixl, msitools): MSI peer left out" >&2
fi
