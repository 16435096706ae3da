/*
 * Builds and reads single-member zip archives held in a std::string, on zlib's raw deflate and the
 * traditional PKWARE encryption from ZipCrypto. ZipSingle deflates the whole content first, then
 * encrypts it when a password is given. It then writes the local header, the name and the data at
 * offset 0, followed by one central directory entry and the end record. UnzipSingle walks the
 * other way: it finds the end record and reads the one central entry. From there it reaches the
 * local header and the data, then checks the password byte, inflates, and compares size and CRC.
 * Both sides share Crc32Of and the record layout constants and helpers from zipbytes.
 */
#include "tests/support/MemZip.h"
#include "format/ZipRecords.h"

#include "format/ZipCrypto.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ilb {
namespace {

using namespace zipbytes;

// zlib's crc32 takes a uInt length, so the data is fed in slices of at most 1 GiB, and a length
// never overflows that type.
uint32_t Crc32Of(const std::string& data) {
    uLong crc = crc32(0L, Z_NULL, 0);
    for (size_t off = 0; off < data.size();) {
        uInt n = uInt(std::min<size_t>(data.size() - off, 1u << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()) + off, n);
        off += n;
    }
    return uint32_t(crc);
}

} // namespace

bool ZipSingle(const std::string& memberName, const std::string& content,
               const std::string& password, std::string& zip,
               const std::function<void(size_t)>& onChunk, const ZipStamp* stamp) {
    zip.clear();
    // Sizes go into 32-bit fields and the name length into a 16-bit field, since there is no
    // zip64. An empty name is refused, and zip is left empty on every false return.
    if (content.size() >= 0xfff00000u || memberName.empty() || memberName.size() > 0xffff)
        return false;

    // raw deflate of the whole content
    std::string packed;
    z_stream zs{};
    // A negative window bits value gives raw deflate with no zlib header or trailer, which is what
    // a zip member's data must be.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return false;
    std::string buf(1 << 16, '\0');
    size_t fed = 0;
    int rc = Z_OK;
    // Input goes in 1 MiB slices and output is drained from a 64 KiB buffer on each pass. Z_FINISH
    // is asked for only once the last slice has been handed over. For empty content fed equals
    // size from the start, so the first call already finishes and onChunk is never called.
    while (rc != Z_STREAM_END) {
        if (zs.avail_in == 0 && fed < content.size()) {
            size_t n = std::min<size_t>(content.size() - fed, 1u << 20);
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()) + fed);
            zs.avail_in = uInt(n);
            fed += n;
            if (onChunk) onChunk(fed);
        }
        zs.next_out = reinterpret_cast<Bytef*>(&buf[0]);
        zs.avail_out = uInt(buf.size());
        rc = deflate(&zs, fed == content.size() ? Z_FINISH : Z_NO_FLUSH);
        // zlib returns Z_BUF_ERROR when a call can make no progress, which is not an error here;
        // any other code ends the loop as a failure.
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            deflateEnd(&zs);
            return false;
        }
        packed.append(buf.data(), buf.size() - zs.avail_out);
    }
    deflateEnd(&zs);

    // The CRC covers the plain content, not the packed or encrypted bytes.
    uint32_t crc = Crc32Of(content);
    // the clock and the random bytes, unless the caller fixes them
    const ZipStamp now = stamp ? *stamp : NewZipStamp();
    bool encrypt = !password.empty();
    if (encrypt) {
        ZipCrypto zc(password);
        std::string head(kCryptHead, '\0');
        // The encryption header takes its leading bytes from the stamp. Its last two bytes are the
        // high two bytes of the CRC, and the final one is what a reader compares after decrypting.
        for (size_t i = 0; i < kCryptHead - 2; ++i) head[i] = char(now.Head[i]);
        head[kCryptHead - 2] = char((crc >> 16) & 0xff);
        head[kCryptHead - 1] = char(crc >> 24);  // the check byte readers test
        // The header and then the data run through one ZipCrypto object, whose keys change with
        // each byte. The header must be encoded first and the data after it, in that order.
        for (auto& c : head) c = char(zc.Encode(uint8_t(c)));
        for (auto& c : packed) c = char(zc.Encode(uint8_t(c)));
        packed.insert(0, head);
    }
    // Encryption made the packed data longer by kCryptHead bytes, so the size limit is checked
    // again.
    if (packed.size() >= 0xfff00000u) return false;

    const uint32_t dosTime = now.DosTime, dosDate = now.DosDate;
    uint32_t flags = encrypt ? 1 : 0;

    // The local header and the central entry share this run of fields, from version needed to
    // extra length. One lambda writes it, so the two headers cannot disagree.
    auto common = [&](std::string& s) {
        Put16(s, 20);             // version needed: 2.0 (deflate, encryption)
        Put16(s, flags);
        Put16(s, 8);              // deflated
        Put16(s, dosTime);
        Put16(s, dosDate);
        Put32(s, crc);
        Put32(s, uint32_t(packed.size()));
        Put32(s, uint32_t(content.size()));
        Put16(s, uint32_t(memberName.size()));
        Put16(s, 0);              // extra field length
    };
    zip.reserve(packed.size() + 2 * memberName.size() + 128);
    Put32(zip, kLocalSig);
    common(zip);
    zip += memberName;
    zip += packed;
    // The local header sits at offset 0, which the central entry records below. The directory
    // therefore starts right after the name and the packed data.
    uint32_t cdOffset = uint32_t(zip.size());
    Put32(zip, kCentralSig);
    Put16(zip, 20);               // made by: MS-DOS, 2.0
    common(zip);
    Put16(zip, 0);                // comment length
    Put16(zip, 0);                // disk
    Put16(zip, 0);                // internal attributes
    Put32(zip, 0x20);             // external attributes: archive
    Put32(zip, 0);                // local header offset
    zip += memberName;
    uint32_t cdSize = uint32_t(zip.size()) - cdOffset;
    // The end record gives disk numbers 0 and one entry on this disk and in all, then the
    // directory's size and offset, and an empty comment.
    Put32(zip, kEndSig);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, 1);
    Put16(zip, 1);
    Put32(zip, cdSize);
    Put32(zip, cdOffset);
    Put16(zip, 0);                // comment length
    return true;
}

bool UnzipSingle(const std::string& zip, const std::string& password, std::string& memberName,
                 std::string& content, std::string& error) {
    // fail clears content but not memberName, so after a failure memberName may still hold the
    // name already read.
    memberName.clear();
    content.clear();
    auto fail = [&](const char* why) {
        error = why;
        content.clear();
        return false;
    };
    // end of central directory: the last 22 bytes, or before a comment
    if (zip.size() < kEndSize) return fail("not a zip archive");
    size_t end = std::string::npos;
    // The end record is 22 bytes, optionally followed by a comment of at most 0xffff bytes, so the
    // search never goes further back than that.
    size_t lowest = zip.size() > kEndSize + 0xffff ? zip.size() - kEndSize - 0xffff : 0;
    // The search scans backwards from the last possible start. A hit counts only when its comment
    // length reaches exactly to the end of the data, so a signature inside a comment is skipped.
    // For a 100-byte zip with no comment, the first position tried is 78.
    for (size_t at = zip.size() - kEndSize + 1; at-- > lowest;) {
        if (Get32(zip, at) == kEndSig && at + kEndSize + Get16(zip, at + 20) == zip.size()) {
            end = at;
            break;
        }
    }
    if (end == std::string::npos) return fail("not a zip archive");
    uint32_t entries = Get16(zip, end + 10);
    uint32_t cdSize = Get32(zip, end + 12), cdOffset = Get32(zip, end + 16);
    if (entries != 1) {
        error = "zip holds " + std::to_string(entries) + " members, not exactly one";
        return false;
    }
    // The sum is taken in 64 bits so that a large offset plus size cannot wrap around. The
    // directory must end before the end record.
    if (uint64_t(cdOffset) + cdSize > end || cdSize < kCentralSize ||
        Get32(zip, cdOffset) != kCentralSig)
        return fail("zip directory damaged");
    size_t c = cdOffset;
    uint32_t flags = Get16(zip, c + 8), method = Get16(zip, c + 10);
    uint32_t dosTime = Get16(zip, c + 12);
    uint32_t crc = Get32(zip, c + 16), csize = Get32(zip, c + 20), usize = Get32(zip, c + 24);
    uint32_t nameLen = Get16(zip, c + 28);
    uint32_t local = Get32(zip, c + 42);
    if (c + kCentralSize + nameLen > end) return fail("zip directory damaged");
    memberName = zip.substr(c + kCentralSize, nameLen);
    if (uint64_t(local) + kLocalSize > cdOffset || Get32(zip, local) != kLocalSig)
        return fail("zip member header damaged");
    // The data starts after the local header's own name and extra field, whose lengths can differ
    // from the central entry's. They are read here in 64 bits.
    uint64_t data = uint64_t(local) + kLocalSize + Get16(zip, local + 26) + Get16(zip, local + 28);
    if (data + csize > cdOffset) return fail("zip member data cut short");
    // Only method 0 (stored) and method 8 (deflated) are read.
    if (method != 0 && method != 8) return fail("zip member uses an unsupported method");

    std::string packed = zip.substr(size_t(data), csize);
    // Flag bit 0 marks an encrypted member. The whole payload, header included, is decoded in one
    // pass, then the header is dropped.
    if (flags & 1) {
        if (password.empty()) return fail("zip member is encrypted and no password was given");
        if (packed.size() < kCryptHead) return fail("zip member data cut short");
        ZipCrypto zc(password);
        for (auto& ch : packed) ch = char(zc.Decode(uint8_t(ch)));
        uint8_t check = uint8_t(packed[kCryptHead - 1]);
        // ZipCrypto computes the expected check byte from the flags, the CRC and the time. Because
        // it is a single byte, a wrong password can still match, which the size and CRC test
        // further down catches.
        uint8_t expected = ZipCrypto::CheckByte(flags, crc, dosTime);
        if (check != expected) return fail("wrong password");
        packed.erase(0, kCryptHead);
    }
    if (method == 0) {
        content = packed;
    } else {
        z_stream zs{};
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return fail("inflate failed");
        zs.next_in = reinterpret_cast<Bytef*>(&packed[0]);
        zs.avail_in = uInt(packed.size());
        std::string buf(1 << 16, '\0');
        int rc = Z_OK;
        // The loop ends at stream end, on a zlib error, when output grows past the announced size,
        // or when input runs out without progress. The last case is cut-short data, and since the
        // code is then not Z_STREAM_END, it fails.
        while (rc == Z_OK) {
            zs.next_out = reinterpret_cast<Bytef*>(&buf[0]);
            zs.avail_out = uInt(buf.size());
            rc = inflate(&zs, Z_NO_FLUSH);
            content.append(buf.data(), buf.size() - zs.avail_out);
            if (content.size() > usize) break;  // more than announced: damaged
            if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;
        }
        inflateEnd(&zs);
        if (rc != Z_STREAM_END) return fail("zip member data damaged (or wrong password)");
    }
    // Both the stored size and the CRC must match, for stored and for deflated members alike.
    if (content.size() != usize || Crc32Of(content) != crc)
        return fail("CRC error: zip member damaged (or wrong password)");
    return true;
}

} // namespace ilb
