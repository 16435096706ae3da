#!/usr/bin/env bash
# Makes the signed test installers of the download tests, fresh for every
# build folder:
#   make_signed.sh INSTALLER.exe OUTDIR PUBLISHER
# PUBLISHER is the common name the program expects of the pack's signer
# (CORVANA_PACK_PUBLISHER).
# OUTDIR/test-root.der      the test root (tests add it to their prefix's root store)
# OUTDIR/signer-thumbprint.txt  the SHA-1 thumbprint of the publisher's leaf
# OUTDIR/pack-signed.exe    signed by the publisher's code-signing leaf of that root
# OUTDIR/pack-tampered.exe  the same with one byte of its code changed
# OUTDIR/pack-unsigned.exe  the program as built
# OUTDIR/pack-untrusted.exe signed by a leaf of that name under a second root
#                           that no store holds
# OUTDIR/pack-nousage.exe   signed by a leaf of the test root for server use only
# OUTDIR/pack-otherpublisher.exe  signed by another publisher's code-signing
#                           leaf of the same test root
# OUTDIR/pack-expired.exe   signed by the publisher's leaf that expired in
#                           2021, without a time stamp
# OUTDIR/pack-expired-stamped.exe  the same with an RFC 3161 time stamp of
#                           2020-06-01, while the leaf was valid
# OUTDIR/pack-stamped-late.exe     the same with a time stamp of 2022-01-01,
#                           after the leaf had expired
# The time stamps come from osslsigncode's own time-stamping authority (a
# leaf of the test root for time stamping): no network is needed.
set -euo pipefail
in=$1 out=$2 publisher=$3
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
rm -f "$out"/pack-*.exe "$out"/test-root.der "$out"/signer-thumbprint.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# cert ISSUER CN NAME USAGE FROM TO: a certificate of chosen validity
cert() { python3 "$here/mkcert.py" "$@"; }
# leaf NAME CA USAGE CN: a leaf signed by CA (USAGE: an extendedKeyUsage or "none")
leaf() {
  openssl req -newkey rsa:2048 -nodes -sha256 -subj "/CN=$4" -keyout "$1.key" -out "$1.csr" \
    2>/dev/null
  {
    echo "basicConstraints=CA:FALSE"
    echo "keyUsage=critical,digitalSignature"
    [ "$3" = none ] || echo "extendedKeyUsage=$3"
  } > "$1.ext"
  openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -sha256 \
    -days 3650 -extfile "$1.ext" -out "$1.pem" 2>/dev/null
}
chain() { cat "$1.pem" "$2.pem" > "$1.chain.pem"; }
sign() {  # sign LEAF OUTPUT [osslsigncode options]
  local l=$1 o=$2
  shift 2
  osslsigncode sign -certs "$l.chain.pem" -key "$l.key" -h sha256 -n "Test pack" "$@" \
    -in "$in" -out "$o" >/dev/null
}

# fresh names: Wine also trusts the host's roots, and no earlier run's root
# may stand in for this one. The root reaches back far enough for the
# time-stamped cases.
cert - "Download Test Root $(date +%s)-$$-$RANDOM" trusted ca 2019-01-01 2045-01-01
leaf signer trusted codeSigning "$publisher"; chain signer trusted
leaf nousage trusted serverAuth "$publisher"; chain nousage trusted
leaf other trusted codeSigning "Another Publisher"; chain other trusted
cert trusted "$publisher" expired codeSigning 2020-01-01 2021-01-01; chain expired trusted
cert trusted "Test Time Stamps" tsa timeStamping 2019-01-01 2045-01-01; chain tsa trusted
cert - "Stranger Root $(date +%s)-$$-$RANDOM" stranger ca 2019-01-01 2045-01-01
leaf stranger-signer stranger codeSigning "$publisher"; chain stranger-signer stranger

openssl x509 -in trusted.pem -outform DER -out "$out/test-root.der"
openssl x509 -in signer.pem -noout -fingerprint -sha1 | sed 's/.*=//; s/://g' \
  > "$out/signer-thumbprint.txt"
sign signer "$out/pack-signed.exe"
sign nousage "$out/pack-nousage.exe"
sign stranger-signer "$out/pack-untrusted.exe"
sign other "$out/pack-otherpublisher.exe"
sign expired "$out/pack-expired.exe"
stamp=(-TSA-certs tsa.chain.pem -TSA-key tsa.key)
sign expired "$out/pack-expired-stamped.exe" "${stamp[@]}" -TSA-time "$(date -d 2020-06-01Z +%s)"
sign expired "$out/pack-stamped-late.exe" "${stamp[@]}" -TSA-time "$(date -d 2022-01-01Z +%s)"
cp "$in" "$out/pack-unsigned.exe"
# one byte of the code section (the headers end well before 0x600)
cp "$out/pack-signed.exe" "$out/pack-tampered.exe"
byte=$(od -An -tu1 -j 1536 -N1 "$out/pack-tampered.exe" | tr -d ' ')
printf "$(printf '\\%03o' $(( (byte + 1) % 256 )))" |
  dd of="$out/pack-tampered.exe" bs=1 seek=1536 conv=notrunc status=none
