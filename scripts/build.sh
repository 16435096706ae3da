#!/usr/bin/env bash
# Builds everything: the native tools (archive builder, host tools, fuzz
# target) and the Windows programs (setup.exe, UnzDll.dll, tests).
#   scripts/build.sh [--no-bootstrap]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"

if [ "${1:-}" != --no-bootstrap ]; then
  "$here/bootstrap.sh"
fi

# A compiler cache (Debian's ccache, from the bootstrap) makes the build of a
# fresh clone on a machine that built before take seconds; paths below the
# repository are hashed relative to it, so every clone shares the cache.
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$REPO_ROOT} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi

gen=(-G Ninja)
# the test command asks for every test program (nothing left out quietly)
[ "${CORVANA_REQUIRE_ALL_TESTS:-0}" = 1 ] && gen+=(-DCORVANA_REQUIRE_ALL_TESTS=ON)
cmake -S "$REPO_ROOT" -B "$BUILD_DIR/native" "${gen[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR/native"
cmake -S "$REPO_ROOT" -B "$BUILD_DIR/win" "${gen[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$REPO_ROOT/cmake/mingw-i686.cmake" \
  -DCORVANA_DEPS_FILE="$DEPS_ROOT/deps.cmake" \
  -DHOST_TOOLS_DIR="$BUILD_DIR/native/tools" >/dev/null
cmake --build "$BUILD_DIR/win"
