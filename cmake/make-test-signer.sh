#!/usr/bin/env bash
# Makes the build's own test signing certificate, once per build folder
# (run by cmake/Signing.cmake when no maker's certificate is set):
#   make-test-signer.sh DIR
# DIR/test-root.pem, DIR/test-root.der  a fresh self-signed root; its key is
#                                       thrown away once the signer is made
# DIR/signer-chain.pem                  the code-signing certificate, then the root
# DIR/signer.key                        its key (no password)
# A machine accepts the build's signatures only when it trusts test-root.
set -euo pipefail
dir=$1
mkdir -p "$dir"
work=$(mktemp -d "$dir/.new.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
umask 077
# a name no other root has: Wine also trusts the host's roots, and a root
# of another build folder must not stand in for this one
stamp="$(date -u +%Y%m%d%H%M%S)-$$-$RANDOM"
openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 \
  -subj "/O=Corvana II Setup test build/CN=Corvana II Setup Test Root $stamp" \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
  -keyout root.key -out test-root.pem 2>/dev/null
openssl req -newkey rsa:2048 -nodes -sha256 \
  -subj "/O=Corvana II Setup test build/CN=Corvana II Setup Test Signer" \
  -keyout signer.key -out signer.csr 2>/dev/null
printf '%s\n' basicConstraints=CA:FALSE keyUsage=critical,digitalSignature \
  extendedKeyUsage=codeSigning > signer.ext
openssl x509 -req -in signer.csr -CA test-root.pem -CAkey root.key -set_serial "0x$(openssl rand -hex 8)" \
  -sha256 -days 3650 -extfile signer.ext -out signer.pem 2>/dev/null
openssl x509 -in test-root.pem -outform DER -out test-root.der
cat signer.pem test-root.pem > signer-chain.pem
chmod 644 test-root.pem test-root.der signer-chain.pem
mv -f signer.key signer-chain.pem test-root.der "$dir/"
# the root last: its presence marks the set as complete
mv -f test-root.pem "$dir/"
