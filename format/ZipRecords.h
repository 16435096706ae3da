// The little-endian fields and record signatures of the zip format, shared
// by the builder's streaming zips (tools/ZipStream.cpp) and the tests'
// zips in memory (tests/support/MemZip.cpp).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "format/ZipCrypto.h"

namespace ilb {
namespace zipbytes {

constexpr uint32_t kLocalSig = 0x04034b50, kCentralSig = 0x02014b50, kEndSig = 0x06054b50,
                   kDescriptorSig = 0x08074b50;
constexpr size_t kLocalSize = 30, kCentralSize = 46, kEndSize = 22, kCryptHead = kZipCryptHeader;

inline void Put16(std::string& s, uint32_t v) {
    s += char(v & 0xff);
    s += char((v >> 8) & 0xff);
}
inline void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xffff);
    Put16(s, v >> 16);
}
inline uint32_t Get16(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8;
}
inline uint32_t Get32(const std::string& s, size_t at) { return Get16(s, at) | Get16(s, at + 2) << 16; }

} // namespace zipbytes
} // namespace ilb
