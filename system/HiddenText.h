// Texts held in the program only enciphered (the archive's zip password
// among them), written as upper-case hex of the bytes that the pass-phrase
// encryptor with MAC (DES-EDE2 / SHA-1 generation) produced.
#pragma once

// Deciphers a zero-terminated hex text into the one fixed, program-wide
// 1024-byte result buffer and returns that buffer: the next call overwrites
// it, so callers copy the text at once. Never fails: whatever plain bytes
// the decryptor releases are returned (the empty text when none), and
// non-hex characters of the input are passed over. Input beyond 1023
// characters is ignored. UI thread only.
const char* DecipherText(const char* hexText);

// The archive's zip password, enciphered at build time (from the build
// settings ILB_ZIP_PASSWORD and HIDDEN_TEXT_PASSPHRASE).
extern const char* const kArchiveZipPasswordHex;
