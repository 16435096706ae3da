#!/usr/bin/env bash
# Checks a dist folder as a maker ships it, and as a user who got it can:
#   * SHA256SUMS: every file has the digest written at build time;
#   * qptinst.ilb: `ilbtool verify` decrypts, unzips and checks every entry;
#   * setup.exe, UnzDll.dll (and ilbtool.exe beside them, when there):
#     Authenticode signatures (osslsigncode verify) up to a trusted root.
#   scripts/check-dist.sh [DIST]        (default: $CORVANA_BUILD/win/dist)
# The root: CORVANA_SIGN_CA (a PEM file) when set, else the build's own test
# root when the build signed with it, else the system's roots. The archive
# tool: CORVANA_HOST_ILBTOOL, else the build's native ilbtool.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
dist=$(readlink -f "${1:-$BUILD_DIR/win/dist}")
build=$(dirname "$dist")                        # <build>/win
ilbtool=${CORVANA_HOST_ILBTOOL:-$(dirname "$build")/native/tools/ilbtool}
ca=${CORVANA_SIGN_CA:-}
if [ -z "$ca" ] && [ -f "$build/signing/test-root.pem" ] && [ -f "$build/signing/signer.key" ]; then
  ca=$build/signing/test-root.pem
fi
[ -n "$ca" ] && [ ! -f "$ca" ] && ca=
ca=${ca:-/etc/ssl/certs/ca-certificates.crt}

problems=0
bad() { echo "check-dist: $*" >&2; problems=$((problems + 1)); }

echo "== digests ($dist/SHA256SUMS)"
for f in setup.exe UnzDll.dll qptinst.ilb; do
  grep -q "  $f\$" "$dist/SHA256SUMS" 2>/dev/null || bad "SHA256SUMS does not list $f"
done
(cd "$dist" && sha256sum --strict -c SHA256SUMS) || bad "a digest differs"

echo "== archive (ilbtool verify qptinst.ilb)"
"$ilbtool" verify "$dist/qptinst.ilb" || bad "qptinst.ilb does not verify"

echo "== signatures (root: $ca)"
signed=("$dist/setup.exe" "$dist/UnzDll.dll")
[ -f "$build/tools/ilbtool.exe" ] && signed+=("$build/tools/ilbtool.exe")
for f in "${signed[@]}"; do
  if out=$(osslsigncode verify -CAfile "$ca" -in "$f" 2>&1); then
    signer=$(printf '%s\n' "$out" | sed -n 's/^[[:space:]]*Subject: //p' | head -1)
    echo "$(basename "$f"): signature OK (${signer:-?})"
  else
    printf '%s\n' "$out" | tail -5 >&2
    bad "$(basename "$f"): signature refused"
  fi
done

if [ "$problems" != 0 ]; then
  echo "check-dist: $problems problem(s)" >&2
  exit 1
fi
echo "check-dist: all good"
