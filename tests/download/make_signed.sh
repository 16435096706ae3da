#!/usr/bin/env bash
# Makes the signed test installers of the download tests, fresh for every
# build folder:
#   make_signed.sh INSTALLER.exe OUTDIR
# OUTDIR/test-root.der      the test root (tests add it to their prefix's root store)
# OUTDIR/pack-signed.exe    signed by a code-signing leaf of that root
# OUTDIR/pack-tampered.exe  the same with one byte of its code changed
# OUTDIR/pack-unsigned.exe  the program as built
# OUTDIR/pack-untrusted.exe signed by a leaf of a second root that no store holds
# OUTDIR/pack-nousage.exe   signed by a leaf of the test root for server use only
set -euo pipefail
in=$1 out=$2
mkdir -p "$out"
rm -f "$out"/pack-*.exe "$out"/test-root.der
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# root NAME COMMON-NAME: a self-signed CA
root() {
  openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 -subj "/CN=$2" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
    -keyout "$1.key" -out "$1.pem" 2>/dev/null
}
# leaf NAME CA USAGE: a leaf signed by CA (USAGE: an extendedKeyUsage or "none")
leaf() {
  openssl req -newkey rsa:2048 -nodes -sha256 -subj "/CN=$1" -keyout "$1.key" -out "$1.csr" \
    2>/dev/null
  {
    echo "basicConstraints=CA:FALSE"
    echo "keyUsage=critical,digitalSignature"
    [ "$3" = none ] || echo "extendedKeyUsage=$3"
  } > "$1.ext"
  openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -sha256 \
    -days 3650 -extfile "$1.ext" -out "$1.pem" 2>/dev/null
  cat "$1.pem" "$2.pem" > "$1.chain.pem"
}
sign() {  # sign LEAF OUTPUT
  osslsigncode sign -certs "$1.chain.pem" -key "$1.key" -h sha256 -n "Test pack" \
    -in "$in" -out "$2" >/dev/null
}

# fresh names: Wine also trusts the host's roots, and no earlier run's root
# may stand in for this one
root trusted "Download Test Root $(date +%s)-$$-$RANDOM"
leaf signer trusted codeSigning
leaf nousage trusted serverAuth
root stranger "Stranger Root $(date +%s)-$$-$RANDOM"
leaf stranger-signer stranger codeSigning

openssl x509 -in trusted.pem -outform DER -out "$out/test-root.der"
sign signer "$out/pack-signed.exe"
sign nousage "$out/pack-nousage.exe"
sign stranger-signer "$out/pack-untrusted.exe"
cp "$in" "$out/pack-unsigned.exe"
# one byte of the code section (the headers end well before 0x600)
cp "$out/pack-signed.exe" "$out/pack-tampered.exe"
byte=$(od -An -tu1 -j 1536 -N1 "$out/pack-tampered.exe" | tr -d ' ')
printf "$(printf '\\%03o' $(( (byte + 1) % 256 )))" |
  dd of="$out/pack-tampered.exe" bs=1 seek=1536 conv=notrunc status=none
