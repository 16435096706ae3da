#!/usr/bin/env bash
# Prepares this machine for building and testing setup.exe:
#   * Debian packages: the i686 mingw-w64 toolchain, cmake, Wine (32-bit part
#     included), Xvfb, zlib for mingw, the GoogleTest sources, ImageMagick,
#     lame and chmcmd (the sample's songs and help file), osslsigncode and
#     openssl (signed builds and test downloads), python3-cryptography
#     (time-stamped test downloads), Wine's own fonts (Marlett draws the
#     title bars' buttons), makensis and wixl (the peers of the install
#     bench) ...
#   * deb-src entries derived from the machine's own apt sources, so that
#     `apt-get source` can fetch Crypto++ and minizip;
#   * static i686 builds of Crypto++, minizip, libdeflate and GoogleTest (and
#     the DES S-box circuits) in a cache outside
#     the repository, keyed by package version and reused by later runs.
# A second run on a prepared machine only checks and returns.
set -euo pipefail
shopt -s inherit_errexit
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"

log() { printf '[bootstrap] %s\n' "$*" >&2; }

PACKAGES=(
  build-essential cmake ninja-build pkg-config dpkg-dev file ccache
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  libz-mingw-w64-dev
  wine wine32:i386 wine64 fonts-wine
  xvfb xauth x11-utils imagemagick
  googletest
  clang libclang-rt-14-dev
  libcrypto++-dev libminizip-dev zlib1g-dev libdeflate-dev
  zip unzip util-linux attr python3
  lame fp-utils-3.2.2 osslsigncode openssl python3-cryptography
  nsis wixl msitools
)

# ---------------------------------------------------------------- packages
missing_packages() {
  local p
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed'; then
      echo "$p"
    fi
  done
}

# Adds deb-src entries mirroring the machine's enabled deb entries. Nothing
# about the hosts is written here: each entry is copied from apt's own files.
ensure_deb_src() {
  local out=/etc/apt/sources.list.d/corvana-deb-src.sources
  [ -f "$out" ] && return 1
  if grep -rqsE '^\s*(Types:.*deb-src|deb-src\s)' /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list 2>/dev/null; then
    return 1
  fi
  local tmp; tmp=$(mktemp)
  # deb822 files: copy every stanza whose Types include "deb", as deb-src.
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # Stanzas are separated by blank lines; keep those whose Types name deb.
    awk '
      function flush() {
        if (isdeb && body != "") printf "%s\n", body
        body = ""; isdeb = 0
      }
      /^[ \t]*$/ { flush(); next }
      /^Types:/ {
        n = split(substr($0, 7), t, /[ \t]+/)
        for (i = 1; i <= n; i++) if (t[i] == "deb") isdeb = 1
        body = body "Types: deb-src\n"; next
      }
      /^Architectures:/ { next }
      { body = body $0 "\n" }
      END { flush() }' "$f" >>"$tmp"
  done
  # One-line files: turn "deb ..." lines into "deb-src ...".
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n -E 's/^\s*deb(\s+\[[^]]*\])?\s+/deb-src\1 /p' "$f" >>"$tmp.list"
  done 2>/dev/null || true
  if [ -s "$tmp" ]; then
    install -m 644 "$tmp" "$out"
  fi
  if [ -s "$tmp.list" ]; then
    install -m 644 "$tmp.list" /etc/apt/sources.list.d/corvana-deb-src.list
    [ -f "$out" ] || : >"$out"
  fi
  rm -f "$tmp" "$tmp.list"
  return 0
}

install_packages() {
  local need_update=0
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    log "adding the i386 architecture"
    dpkg --add-architecture i386
    need_update=1
  fi
  if ensure_deb_src; then need_update=1; fi
  local miss; miss=$(missing_packages)
  if [ -n "$miss" ]; then need_update=1; fi
  if [ "$need_update" = 1 ]; then
    log "apt-get update"
    apt-get update -qq
  fi
  miss=$(missing_packages)
  if [ -n "$miss" ]; then
    log "installing: $(echo $miss)"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $miss >/dev/null
  fi
}

# ---------------------------------------------------------------- sources
src_version() { apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/{print $2; exit}'; }

fetch_source() { # name dir
  local name=$1 dir=$2
  mkdir -p "$dir"
  (cd "$dir" && apt-get source -qq --download-only "$name" >/dev/null 2>&1 || apt-get source -qq "$name" >/dev/null)
  # apt has checked the files against its signed index; dpkg-source's own
  # notes about the inline signature only go to the log
  (cd "$dir" && { ls -d */ >/dev/null 2>&1 || dpkg-source -x ./*.dsc >"$dir/extract.log" 2>&1 \
                  || { cat "$dir/extract.log" >&2; exit 1; }; })
  ls -d "$dir"/*/ | head -n 1
}

# Build flags of the static libraries. They are part of each cache folder's
# name, so a changed build makes a new folder instead of reusing an old one.
# Crypto++ keeps its assembly and SIMD code: its own makefile compiles those
# files with the instruction sets they need (with the stack realigned, as
# -msse2 implies for mingw targets), and the library chooses them at run time
# from what the processor offers (SHA-1 about three times as fast; DES has no
# such code). It is compiled for size, except the objects the payload chain
# spends its time in (DES, CBC, SHA-1, HMAC, MD5, xorbuf), which keep -O2.
# What keeps unused parts of Crypto++ out of setup.exe: the linker takes whole
# object files from the archive, so Integer and the public-key code must not
# be reachable from the parts we use. CRYPTOPP_NO_ASSIGN_TO_INTEGER is the
# library's own switch for that; patches/cryptopp-inttostring-word64.patch
# moves the one function cryptlib.cpp needs out of integer.cpp,
# patches/cryptopp-stringwide-own-file.patch moves StringNarrow/StringWiden
# out of misc.cpp (whose xorbuf we need) so the C++ library's wide-string code
# stays out (and format/PayloadCrypto.cpp instantiates the templates it
# would otherwise take from dll.cpp). CRYPTOPP_DEFINES go to every user of the library (deps.cmake).
CRYPTOPP_DEFINES="CRYPTOPP_NO_ASSIGN_TO_INTEGER"
CRYPTOPP_PATCHES=("$here/patches/cryptopp-inttostring-word64.patch"
                  "$here/patches/cryptopp-stringwide-own-file.patch")
CRYPTOPP_CXXFLAGS="-Os -DNDEBUG -D$CRYPTOPP_DEFINES -ffunction-sections -fdata-sections"
CRYPTOPP_FAST_OBJECTS="des.o dessp.o modes.o misc.o sha.o sha_simd.o iterhash.o hmac.o md5.o"
CRYPTOPP_FAST_CXXFLAGS="-O2 -DNDEBUG -D$CRYPTOPP_DEFINES -ffunction-sections -fdata-sections"
MINIZIP_CFLAGS="-O2 -DNDEBUG -ffunction-sections -fdata-sections"
LIBDEFLATE_CFLAGS="-O2 -DNDEBUG -ffunction-sections -fdata-sections"
flags_key() { cat - "$@" | sha1sum | cut -c1-8; }

build_cryptopp() {
  local ver; ver=$(src_version libcrypto++)
  [ -n "$ver" ] || { log "no source version for libcrypto++"; exit 1; }
  local dest
  dest="$DEPS_ROOT/cryptopp-$ver-$(flags_key "${CRYPTOPP_PATCHES[@]}" \
    <<<"$CRYPTOPP_CXXFLAGS $CRYPTOPP_FAST_OBJECTS $CRYPTOPP_FAST_CXXFLAGS")"
  if [ -f "$dest/.done" ]; then echo "$dest"; return; fi
  log "building Crypto++ $ver for i686 (static)"
  local work; work=$(mktemp -d)
  local src; src=$(fetch_source libcrypto++ "$work")
  local p
  for p in "${CRYPTOPP_PATCHES[@]}"; do
    patch -d "$src" -p1 --quiet <"$p" || { log "$(basename "$p") does not apply"; exit 1; }
  done
  local tools=(CXX=i686-w64-mingw32-g++-posix AR=i686-w64-mingw32-ar
               RANLIB=i686-w64-mingw32-ranlib)
  make -C "$src" -j"$(nproc)" static "${tools[@]}" CXXFLAGS="$CRYPTOPP_CXXFLAGS" \
    >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log" >&2; exit 1; }
  # the hot objects once more with -O2, replaced in the archive
  (cd "$src" && rm -f $CRYPTOPP_FAST_OBJECTS)
  make -C "$src" -j"$(nproc)" static "${tools[@]}" CXXFLAGS="$CRYPTOPP_FAST_CXXFLAGS" \
    >>"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log" >&2; exit 1; }
  rm -rf "$dest"; mkdir -p "$dest/include/cryptopp" "$dest/lib"
  cp "$src"/*.h "$dest/include/cryptopp/"
  # Debian's packaging names the archive libcrypto++.a; upstream, libcryptopp.a.
  local a=""
  for a in "$src"/libcryptopp.a "$src"/libcrypto++.a ""; do [ -f "$a" ] && break; done
  [ -n "$a" ] || { log "Crypto++ built no static library"; exit 1; }
  cp "$a" "$dest/lib/libcryptopp.a"
  touch "$dest/.done"
  rm -rf "$work"
  echo "$dest"
}

build_minizip() {
  local ver; ver=$(src_version minizip)
  [ -n "$ver" ] || { log "no source version for minizip"; exit 1; }
  local dest; dest="$DEPS_ROOT/minizip-$ver-$(flags_key <<<"$MINIZIP_CFLAGS")"
  if [ -f "$dest/.done" ]; then echo "$dest"; return; fi
  log "building minizip $ver for i686 (static)"
  local work; work=$(mktemp -d)
  local src; src=$(fetch_source minizip "$work")
  local d; d=$(dirname "$(find "$src" -name unzip.c | head -n 1)")
  rm -rf "$dest"; mkdir -p "$dest/include/minizip" "$dest/lib" "$work/obj"
  local f
  for f in ioapi unzip zip iowin32; do
    # (-w: the warnings are the upstream code's, not ours to mend)
    i686-w64-mingw32-gcc-posix $MINIZIP_CFLAGS -w -I"$d" -c "$d/$f.c" -o "$work/obj/$f.o"
  done
  i686-w64-mingw32-ar rcs "$dest/lib/libminizip.a" "$work"/obj/*.o
  cp "$d"/ioapi.h "$d"/unzip.h "$d"/zip.h "$d"/iowin32.h "$d"/crypt.h "$dest/include/minizip/"
  touch "$dest/.done"
  rm -rf "$work"
  echo "$dest"
}

# libdeflate: only its DEFLATE decompressor (UnzDll.dll inflates members held
# whole in memory with it; zlib stays for streamed ones).
build_libdeflate() {
  local ver; ver=$(src_version libdeflate)
  [ -n "$ver" ] || { log "no source version for libdeflate"; exit 1; }
  local dest; dest="$DEPS_ROOT/libdeflate-$ver-$(flags_key <<<"$LIBDEFLATE_CFLAGS")"
  if [ -f "$dest/.done" ]; then echo "$dest"; return; fi
  log "building libdeflate $ver for i686 (static, decompressor only)"
  local work; work=$(mktemp -d)
  local src; src=$(fetch_source libdeflate "$work")
  rm -rf "$dest"; mkdir -p "$dest/include" "$dest/lib" "$work/obj"
  local f
  for f in deflate_decompress utils x86/cpu_features; do
    i686-w64-mingw32-gcc-posix $LIBDEFLATE_CFLAGS -w -I"$src" -c "$src/lib/$f.c" \
      -o "$work/obj/$(basename "$f").o"
  done
  i686-w64-mingw32-ar rcs "$dest/lib/libdeflate.a" "$work"/obj/*.o
  cp "$src/libdeflate.h" "$dest/include/"
  touch "$dest/.done"
  rm -rf "$work"
  echo "$dest"
}

build_gtest() {
  local ver; ver=$(dpkg-query -W -f='${Version}' googletest)
  local dest="$DEPS_ROOT/gtest-$ver"
  if [ -f "$dest/.done" ]; then echo "$dest"; return; fi
  log "building GoogleTest $ver for i686"
  local work; work=$(mktemp -d)
  cmake -S /usr/src/googletest -B "$work" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$REPO_ROOT/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$dest" \
    -Dgtest_disable_pthreads=OFF >"$work.log" 2>&1 || { tail -n 30 "$work.log" >&2; exit 1; }
  cmake --build "$work" >>"$work.log" 2>&1 || { tail -n 30 "$work.log" >&2; exit 1; }
  cmake --install "$work" >>"$work.log" 2>&1
  touch "$dest/.done"
  rm -rf "$work" "$work.log"
  echo "$dest"
}

# The gate circuits of the DES S-boxes for the bitsliced payload decryptor
# (format/BitslicedDes*): Roman Rusakov's expressions with AND, OR, XOR, NOT
# and AND-NOT, as John the Ripper's source package carries them (src/nonstd.c,
# under its own permissive licence in the file's head). Our kernels include
# the file as it is, with their own vector type and gate macros.
build_des_sboxes() {
  local ver; ver=$(src_version john)
  [ -n "$ver" ] || { log "no source version for john"; exit 1; }
  local dest="$DEPS_ROOT/des-sboxes-$ver"
  if [ -f "$dest/.done" ]; then echo "$dest"; return; fi
  log "fetching the DES S-box circuits (john $ver)"
  local work; work=$(mktemp -d)
  # only the upstream tarball is needed (a missing Debian part does not matter)
  (cd "$work" && apt-get source -qq --download-only john >/dev/null 2>&1) || true
  local tarball; tarball=$(ls "$work"/john_*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -n 1)
  [ -n "$tarball" ] || { log "cannot fetch john's source"; exit 1; }
  mkdir -p "$work/x"
  tar -xf "$tarball" -C "$work/x" --wildcards '*/src/nonstd.c'
  local f; f=$(find "$work/x" -name nonstd.c | head -n 1)
  [ -n "$f" ] || { log "john's source has no src/nonstd.c"; exit 1; }
  rm -rf "$dest"; mkdir -p "$dest"
  install -m 644 "$f" "$dest/nonstd.c"
  touch "$dest/.done"
  rm -rf "$work"
  echo "$dest"
}

main() {
  if [ "$(id -u)" != 0 ]; then
    log "run as root (apt-get is needed)"; exit 1
  fi
  install_packages
  mkdir -p "$DEPS_ROOT"
  local c m g d l
  c=$(build_cryptopp); m=$(build_minizip); g=$(build_gtest); d=$(build_des_sboxes)
  l=$(build_libdeflate)
  # One file that the CMake configure step reads to find the libraries
  # (FORCE: a build folder configured before follows a rebuilt library).
  cat >"$DEPS_ROOT/deps.cmake.tmp" <<EOF
set(CRYPTOPP_ROOT "$c" CACHE PATH "static i686 Crypto++" FORCE)
set(CRYPTOPP_DEFINITIONS "$CRYPTOPP_DEFINES")
set(MINIZIP_ROOT "$m" CACHE PATH "static i686 minizip" FORCE)
set(LIBDEFLATE_ROOT "$l" CACHE PATH "static i686 libdeflate (decompressor)" FORCE)
set(GTest_DIR "$g/lib/cmake/GTest" CACHE PATH "i686 GoogleTest" FORCE)
EOF
  mv "$DEPS_ROOT/deps.cmake.tmp" "$DEPS_ROOT/deps.cmake"
  # read by both trees (the native one takes nothing else from the cache)
  echo "set(DES_SBOXES_DIR \"$d\" CACHE PATH \"DES S-box gate circuits\" FORCE)" \
    >"$DEPS_ROOT/des-sboxes.cmake"
  log "ready: $DEPS_ROOT/deps.cmake"
}

main "$@"
