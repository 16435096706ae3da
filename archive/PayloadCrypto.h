// The payload chain's cryptography, plain C++ on Crypto++ (no Windows
// headers): the pass-phrase encryption of the DES-EDE2 / SHA-1 generation
// (LegacyEncryptorWithMAC / LegacyDecryptorWithMAC) and the MD5 digests as
// upper-case hex. Used by setup.exe, the archive builder and the benchmark.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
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

// Decrypts one payload that arrives in pieces (read from the archive as it
// streams by) and hands the plain bytes to `write` in order, as far as they
// are known (the last 20 bytes, the MAC, are held back until the end).
// Finish() ends the payload: true when the pass phrase matched, the padding
// and the MAC were right and every write succeeded. After the first failure
// Put() only counts the bytes. Nothing is thrown.
class PayloadDecryptor {
public:
    using Writer = std::function<bool(const uint8_t* data, size_t size)>;
    PayloadDecryptor(const std::string& passphrase, Writer write);
    ~PayloadDecryptor();
    PayloadDecryptor(const PayloadDecryptor&) = delete;
    PayloadDecryptor& operator=(const PayloadDecryptor&) = delete;

    // false once the payload is known to fail
    bool Put(const void* data, size_t size);
    bool Finish();
    // the failure was a write refused by `write` (not the payload itself)
    bool WriteFailed() const { return writeFailed_; }

private:
    struct Chain;
    std::unique_ptr<Chain> chain_;
    bool failed_ = false;
    bool writeFailed_ = false;
};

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
