// The payload chain's cryptography, plain C++ on Crypto++ (no Windows
// headers): the pass-phrase encryption of the DES-EDE2 / SHA-1 generation
// (LegacyEncryptorWithMAC / LegacyDecryptorWithMAC) and the MD5 digests as
// upper-case hex. Used by setup.exe, the archive builder and the benchmark.
#pragma once
#include <cstdint>
#include <string>

// winbase.h maps these names to its own A/W functions
#undef DecryptFile
#undef EncryptFile

namespace ilb {

// Decrypts file `in` into file `out` (created or replaced). False when `in`
// cannot be read, `out` cannot be written, the pass phrase does not match or
// the MAC check fails; `out` is then removed, never left half-written.
bool DecryptFile(const std::string& in, const std::string& out, const std::string& passphrase);
// Encrypts file `in` into file `out`; false (and no `out`) on any failure.
bool EncryptFile(const std::string& in, const std::string& out, const std::string& passphrase);

// In memory. DecryptBytes is false on a wrong pass phrase or MAC failure.
std::string EncryptBytes(const std::string& plain, const std::string& passphrase);
bool DecryptBytes(const std::string& cipher, const std::string& passphrase, std::string& plain);

// MD5 of a file's whole content as 32 upper-case hex digits; false when the
// file cannot be read.
bool Md5HexOfFile(const std::string& path, std::string& hex);
std::string Md5Hex(const void* data, size_t size);
// Compares two digest texts without regard to the case of letters.
bool DigestEquals(const std::string& a, const std::string& b);

// A text enciphered with the pass phrase, as upper-case hex (the form in
// which setup.exe holds its hidden texts).
std::string EncipherTextHex(const std::string& plain, const std::string& passphrase);

} // namespace ilb
