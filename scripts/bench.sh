#!/usr/bin/env bash
# Runs every benchmark and prints its figures, each beside the baseline it is
# measured against in the same run. Benchmarks print figures; they are not
# tests and pass no judgement.
#   scripts/bench.sh [--no-build] [--startup]
# (--startup: only the start-up figures, parts 1 and 2)
#
#   1. size: stripped setup.exe + UnzDll.dll, against 1 MB;
#   2. start-up: process start to the visible wizard window under Wine,
#      against a bare Win32 window program and a one-page NSIS installer
#      under the same Wine (median of 10);
#   3. decryptor and payload chain throughput on one core (in memory, and
#      through files against a plain file copy);
#   4. install throughput of setup.exe against the bare payload chain and
#      against the peers (NSIS zlib and lzma, an MSI made by wixl) installing
#      the same files, with setup.exe's working set idle on Pg5 and at its
#      peak during the install;
#   5. memory: one 1 GB payload built and verified by ilbtool.exe and
#      installed by setup.exe, the peak working set of each, against the
#      64 MB the install may take above the idle wizard.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
. "$here/xvfb.sh"

build=1 only_startup=0
for a in "$@"; do
  case "$a" in
    --no-build) build=0 ;;
    --startup) only_startup=1 ;;
    *) echo "usage: scripts/bench.sh [--no-build] [--startup]" >&2; exit 2 ;;
  esac
done

win=$BUILD_DIR/win
targets=(setup UnzDll crypto_bench payload_bench e2e_startup_bench e2e_fixture_app
         e2e_install_bench configure_bench dist ilbtool)
if [ "$build" = 1 ]; then
  [ -f "$win/build.ninja" ] || "$here/build.sh"
  cmake --build "$win" --target "${targets[@]}" >/dev/null
fi
"$REPO_ROOT/tests/wine/prefix.sh" >/dev/null

section() { printf '\n== %s\n' "$*"; }
echo "load at the start: $(uptime)"
trap 'echo "load at the end: $(uptime)"' EXIT
winerun() { timeout 900 "$REPO_ROOT/tests/wine/winerun.sh" "$@"; }

# ---------------------------------------------------------------- size
section "size of the stripped programs a user gets"
tmp=$(mktemp -d)
xvfb_started=0
cleanup() {
  rm -rf "$tmp"
  [ "$xvfb_started" = 1 ] && xvfb_stop
  return 0
}
trap 'cleanup; echo "load at the end: $(uptime)"' EXIT
total=0
for f in "$win/wizard/setup.exe" "$win/unzdll/UnzDll.dll"; do
  i686-w64-mingw32-strip -o "$tmp/$(basename "$f")" "$f"
  n=$(stat -c %s "$tmp/$(basename "$f")")
  total=$((total + n))
  printf '  %-12s %9d bytes\n' "$(basename "$f")" "$n"
done
awk -v t="$total" 'BEGIN { printf "  %-12s %9d bytes = %.3f MB (1 MB = 1048576 bytes)\n", "together", t, t / 1048576 }'
# stripping drops the Authenticode signature: the files of dist/ carry it
shipped=$(stat -c %s "$win/dist/setup.exe" "$win/dist/UnzDll.dll" 2>/dev/null | awk '{ t += $1 } END { print t + 0 }')
awk -v t="$shipped" 'BEGIN { printf "  %-12s %9d bytes = %.3f MB (dist/, signed)\n", "as shipped", t, t / 1048576 }'

# ---------------------------------------------------------------- start-up
section "start-up under Wine: process start to visible window, median of 10"
xvfb_start
xvfb_started=1
bench=$win/tests/e2e/e2e_startup_bench.exe
bare=$(winerun "$bench" 10 "$win/tests/e2e/e2e_fixture_app.exe" "E2E Fixture" | tail -n 1)
setup=$(winerun "$bench" 10 "$win/wizard/setup.exe" | tail -n 1)
nsis=""
if "$REPO_ROOT/tests/e2e/bench_peers.sh" onepage "$tmp/onepage.exe"; then
  nsis=$(winerun "$bench" 10 "$tmp/onepage.exe" "Bench Peer: Installation Folder" | tail -n 1)
fi
echo "  bare window program: $bare"
echo "  one-page NSIS:       ${nsis:-(no makensis)}"
echo "  setup.exe:           $setup"
ms() { sed -n -E 's/.*median of [0-9]+ runs: ([0-9.]+) ms.*/\1/p' <<<"$1"; }
awk -v s="$(ms "$setup")" -v b="$(ms "$bare")" -v n="$(ms "$nsis")" \
  'BEGIN { if (s > 0 && b > 0) printf "  ratio setup.exe / bare window program: %.2f\n", s / b
           if (s > 0 && n > 0) printf "  ratio setup.exe / one-page NSIS:       %.2f\n", s / n }'
[ "$only_startup" = 1 ] && exit 0

# ---------------------------------------------------------------- throughput
section "decryptor building blocks in memory, one core"
winerun "$win/tests/archive/crypto_bench.exe" 16 | sed 's/^/  /'

section "payload chain (decrypt, unzip, MD5) through files, one core"
winerun "$win/tests/archive/payload_bench.exe" 50 | sed 's/^/  /'

section "configuration step on the sample (keys, registrations, demo songs, access rights)"
winerun "$win/tests/system/configure_bench.exe" 7 | sed 's/^/  /'

# ---------------------------------------------------------------- install
# setup.exe installing the sample and a generated 200 MB / 1,000-file archive,
# from the click on "Install" to the last page, each beside the bare payload
# chain over the same bytes, with setup.exe's working set idle and at its
# peak (tests/e2e/bench_install.sh).
section "install throughput against the bare payload chain (a few minutes)"
xvfb_stop
xvfb_started=0
"$REPO_ROOT/tests/e2e/bench_install.sh" | sed 's/^/  /'

# ---------------------------------------------------------------- memory
# The working set does not grow with the payload: one payload of 1 GB
# (about 4 GB of disk for a few minutes, in the test's prefix copy).
section "memory with one 1 GB payload: ilbtool.exe build and verify, setup.exe install (a few minutes)"
"$REPO_ROOT/tests/e2e/bench_install.sh" memory 1024 | sed 's/^/  /'
