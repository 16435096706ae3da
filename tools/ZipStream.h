// Single-member payload zips written and read as streams, so that neither
// the archive builder nor its verification ever holds a whole file, zip or
// payload in memory, whatever its size. Plain C++ on zlib (no Windows
// headers). The bytes written are exactly those of ZipSingle (tests/support/MemZip.h)
// for the same content, time and encryption header.
//
// Writing takes two passes: DeflateStream packs the content into a
// separate stream and learns its CRC and sizes, which the zip's headers
// (and, under encryption, the check byte in front of the data) need before
// the data; WriteSingleZip then hands out the whole zip piece by piece.
#pragma once
#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string>

namespace ilb {

// What a zip takes from the clock and from the random source: the member's
// DOS time and date, and the first ten bytes of its encryption header.
struct ZipStamp {
    uint32_t DosTime = 0, DosDate = 0;
    uint8_t Head[10] = {};
};
ZipStamp NewZipStamp();  // now, and fresh random bytes

using ByteSink = std::function<void(const char* data, size_t n)>;

// The result of the first pass.
struct PackedMember {
    uint32_t Crc = 0;
    uint64_t Size = 0;        // content bytes
    uint64_t PackedSize = 0;  // deflated bytes (before encryption)
};

// Deflates exactly `size` bytes of `in`, read 1 MiB at a time, into
// `packed`. onContent hears every piece of the content (for its digest);
// onProgress the number of content bytes packed so far. False with a reason
// when `in` ends early or cannot be read, `packed` cannot be written, or
// the content is too large for a plain (non-zip64) zip.
bool DeflateStream(std::istream& in, uint64_t size, std::ostream& packed, PackedMember& result,
                   const ByteSink& onContent, const std::function<void(uint64_t)>& onProgress,
                   std::string& error);

// Bytes of the zip WriteSingleZip makes (to announce a payload's size).
uint64_t SingleZipSize(const std::string& memberName, const PackedMember& m, bool encrypted);

// The second pass: the zip holding `memberName` with the deflated data read
// from `packed` (PackedSize bytes), encrypted with traditional PKWARE
// encryption under `password` when it is not empty, handed to `out` piece
// by piece. False with a reason when `packed` ends early.
bool WriteSingleZip(const std::string& memberName, const PackedMember& m, std::istream& packed,
                    const std::string& password, const ZipStamp& stamp, const ByteSink& out,
                    std::string& error);

// Reads a single-member zip handed to it piece by piece (Put), without
// holding it: the member is decrypted with `password` when it is encrypted,
// inflated, and its content handed to onContent; Finish then checks the
// directory at the end against what was read (one member, names, sizes,
// CRC). Takes members whose sizes follow their data (general purpose flag
// bit 3, with or without the descriptor's signature), deflated or stored: a
// stored member's end is known only from the directory at the zip's end, so
// its last bytes (at most what a directory of one member can take, about
// 320 KiB) are held until Finish has read the directory behind them.
class SingleZipReader {
public:
    SingleZipReader(const std::string& password, ByteSink onContent);
    ~SingleZipReader();
    SingleZipReader(const SingleZipReader&) = delete;
    SingleZipReader& operator=(const SingleZipReader&) = delete;

    // Never fails: the first problem is kept for Finish, later bytes are
    // ignored.
    void Put(const char* data, size_t n);
    // True when the bytes were one whole, sound zip of exactly one member;
    // else false with the same reasons as UnzipSingle (tests/support/MemZip.h).
    bool Finish(std::string& memberName, uint64_t& contentSize, std::string& error);

private:
    struct State;
    State* s_;
};

} // namespace ilb
