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
//
// The same format as LegacyDecryptorWithMAC, worked out here so that the
// DES-EDE2 CBC decryption, the bulk of the work, can be shared between
// threads: each plain block is D(C[i]) xor C[i-1], so slices of a piece are
// independent. `split` (optional) runs work(0) .. work(count - 1), each
// exactly once, on whichever threads it likes, and returns when all are
// done; without it everything runs on the calling thread.
class PayloadDecryptor {
public:
    using Writer = std::function<bool(const uint8_t* data, size_t size)>;
    using Work = std::function<void(size_t slice)>;
    using Splitter = std::function<void(size_t count, const Work& work)>;
    PayloadDecryptor(const std::string& passphrase, Writer write, Splitter split = Splitter());
    ~PayloadDecryptor();
    PayloadDecryptor(const PayloadDecryptor&) = delete;
    PayloadDecryptor& operator=(const PayloadDecryptor&) = delete;

    // false once the payload is known to fail
    bool Put(const void* data, size_t size);
    bool Finish();
    // Ready for the next payload, writing to `write`; the buffers stay
    // (a reader of many payloads allocates them once).
    void Restart(Writer write);
    // the failure was a write refused by `write` (not the payload itself)
    bool WriteFailed() const { return writeFailed_; }

    static constexpr size_t kSliceBytes = 1 << 14;   // what one work(slice) decrypts

private:
    struct State;
    void Decrypt(size_t blocks);
    bool Plain(const uint8_t* data, size_t size);
    std::unique_ptr<State> st_;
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
