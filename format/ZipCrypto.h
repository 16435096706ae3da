// Traditional PKWARE zip encryption ("ZipCrypto"), header-only, plain C++.
// Shared by the builder's payload zips and UnzDll.dll: Debian's minizip
// builds leave decryption out of unzip.c, and their 64-bit crypt.h reads
// zlib's 32-bit CRC table as unsigned long, so the cipher lives here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace ilb {

constexpr size_t kZipCryptHeader = 12;

// The CRC-32 table of the key schedule (polynomial 0xEDB88320), made by the
// compiler: no table is built at run time, so any number of threads may
// use the cipher at once.
struct CrcTable {
    uint32_t v[256];
    constexpr uint32_t operator[](size_t i) const { return v[i]; }
};
constexpr CrcTable MakeCrcTable() {
    CrcTable t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t.v[n] = c;
    }
    return t;
}
inline constexpr CrcTable kCrcTable = MakeCrcTable();
static_assert(kCrcTable[1] == 0x77073096u && kCrcTable[255] == 0x2D02EF8Du,
              "CRC-32 table of zlib and PKWARE");

class ZipCrypto {
public:
    explicit ZipCrypto(const std::string& password) {
        for (unsigned char c : password) Update(c);
    }
    uint8_t Encode(uint8_t plain) {
        uint8_t k = KeyByte();
        Update(plain);
        return plain ^ k;
    }
    uint8_t Decode(uint8_t cipher) {
        uint8_t plain = cipher ^ KeyByte();
        Update(plain);
        return plain;
    }
    void Decode(char* data, size_t n) {
        for (size_t i = 0; i < n; ++i) data[i] = char(Decode(uint8_t(data[i])));
    }
    void Encode(char* data, size_t n) {
        for (size_t i = 0; i < n; ++i) data[i] = char(Encode(uint8_t(data[i])));
    }
    // The byte a decrypted 12-byte header must end with: the CRC's high byte,
    // or the high byte of the DOS time when the sizes follow the data
    // (general purpose flag bit 3).
    static uint8_t CheckByte(uint32_t flags, uint32_t crc, uint32_t dosTime) {
        return (flags & 8) ? uint8_t(dosTime >> 8) : uint8_t(crc >> 24);
    }

private:
    static uint32_t Crc(uint32_t c, uint8_t b) { return kCrcTable[(c ^ b) & 0xff] ^ (c >> 8); }
    void Update(uint8_t c) {
        k0_ = Crc(k0_, c);
        k1_ = (k1_ + (k0_ & 0xff)) * 134775813u + 1;
        k2_ = Crc(k2_, uint8_t(k1_ >> 24));
    }
    uint8_t KeyByte() const {
        uint32_t t = (k2_ | 2) & 0xffff;
        return uint8_t((t * (t ^ 1)) >> 8);
    }
    uint32_t k0_ = 0x12345678u, k1_ = 0x23456789u, k2_ = 0x34567890u;
};

} // namespace ilb
