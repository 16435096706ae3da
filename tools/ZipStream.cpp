/*
 * Writes and reads zip files holding exactly one member, in fixed-size chunks so memory does not
 * grow with the data. DeflateStream compresses a source into raw deflate bytes and fills a
 * PackedMember with the CRC and sizes. WriteSingleZip then wraps those bytes, optionally
 * encrypted, in a local header, one directory record and an end record, all sent to a ByteSink.
 * SingleZipReader works as a push parser: its State keeps the parse between calls, so Put must get
 * the zip's bytes in order (split anywhere), and Finish is called once after the last byte to
 * check the trailing directory against what was read.
 */
#include "tools/ZipStream.h"

#include "format/ZipCrypto.h"
#include "format/ZipRecords.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

namespace ilb {
namespace {

using namespace zipbytes;

// Both DeflateStream and WriteSingleZip refuse sizes at or above this, so every size fits the
// 32-bit fields the records carry.
constexpr uint64_t kZipLimit = 0xfff00000u;  // sizes a plain zip holds
// kInChunk is the read step for sources; kOutChunk sizes the deflate output buffer, the copy
// buffer in WriteSingleZip and the reader's inflate buffer.
constexpr size_t kInChunk = 1 << 20, kOutChunk = 1 << 16;
// what may follow the member's data: a data descriptor, the directory of
// one member (name and extra field at most 64 KiB each) and the end record
// with its comment
constexpr size_t kMaxTrailer = 16 + kCentralSize + 3 * 0xffff + kEndSize + 0xffff;

// zlib takes a uInt length, so each call here passes one buffer of at most a chunk or a held
// block, never a whole file.
uint32_t Crc32(uint32_t crc, const char* data, size_t n) {
    return uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(data), uInt(n)));
}

} // namespace

// Fills a stamp from the local clock and the random device; tests pass their own stamp instead for
// reproducible output.
ZipStamp NewZipStamp() {
    ZipStamp z;
    std::time_t now = std::time(nullptr);
    std::tm t{};
#ifdef _WIN32
    localtime_s(&t, &now);
#else
    localtime_r(&now, &t);
#endif
    // DOS time holds hours in bits 11..15, minutes in 5..10 and seconds halved in 0..4; 14:35:27
    // gives 14<<11 | 35<<5 | 13 = 29805.
    z.DosTime = uint32_t(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
    // DOS date counts years from 1980 from bit 9, clamped to 0 for earlier clocks, then month
    // 1..12 and day of month.
    z.DosDate = uint32_t(std::max(t.tm_year - 80, 0) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
    std::random_device rd;
    // These bytes become the random part of the encryption header that WriteSingleZip writes.
    for (auto& b : z.Head) b = uint8_t(rd() & 0xff);
    return z;
}

// Reads exactly `size` bytes from `in`, passing each chunk to the CRC, onContent, onProgress and
// raw deflate, and appends the deflated bytes to `packed`; result is reset first so a failure
// leaves no partial values.
bool DeflateStream(std::istream& in, uint64_t size, std::ostream& packed, PackedMember& result,
                   const ByteSink& onContent, const std::function<void(uint64_t)>& onProgress,
                   std::string& error) {
    result = PackedMember();
    if (size >= kZipLimit) {
        error = "too large for a zip";
        return false;
    }
    z_stream zs{};
    // Negative window bits give a raw deflate stream without zlib header or trailer, as zip method
    // 8 stores it.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        error = "deflate failed";
        return false;
    }
    // the content is fed in the same steps as ZipSingle feeds it (1 MiB),
    // so the deflated bytes are the same
    std::vector<char> inBuf(size_t(std::min<uint64_t>(size, kInChunk)) + 1), outBuf(kOutChunk);
    uint64_t fed = 0;
    // crc32 with no data yields the initial CRC value.
    uint32_t crc = uint32_t(crc32(0L, Z_NULL, 0));
    int rc = Z_OK;
    bool ok = true;
    while (ok && rc != Z_STREAM_END) {
        // New input is read only once deflate has taken all the last chunk; for size 0 nothing is
        // read and the first call already asks to finish.
        if (zs.avail_in == 0 && fed < size) {
            size_t n = size_t(std::min<uint64_t>(size - fed, kInChunk));
            in.read(inBuf.data(), std::streamsize(n));
            // The caller's size is trusted as the length: a short read fails, and bytes beyond
            // `size` are never read.
            if (size_t(in.gcount()) != n) {
                error = "the file ended early or could not be read (changed while read?)";
                ok = false;
                break;
            }
            zs.next_in = reinterpret_cast<Bytef*>(inBuf.data());
            zs.avail_in = uInt(n);
            fed += n;
            crc = Crc32(crc, inBuf.data(), n);
            if (onContent) onContent(inBuf.data(), n);
            if (onProgress) onProgress(fed);
        }
        zs.next_out = reinterpret_cast<Bytef*>(outBuf.data());
        zs.avail_out = uInt(outBuf.size());
        // Z_FINISH is passed from the round that feeds the last chunk on; deflate may need several
        // such rounds, each with a fresh 64 KiB buffer, before Z_STREAM_END.
        rc = deflate(&zs, fed == size ? Z_FINISH : Z_NO_FLUSH);
        // Z_BUF_ERROR only means no progress this round and is not fatal; the loop goes on.
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            error = "deflate failed";
            ok = false;
            break;
        }
        size_t made = outBuf.size() - zs.avail_out;
        packed.write(outBuf.data(), std::streamsize(made));
        // On a write failure this round still finishes, then the loop condition stops; result is
        // not used since false is returned.
        if (!packed) {
            error = "cannot write the packed data (disk full?)";
            ok = false;
        }
        result.PackedSize += made;
    }
    deflateEnd(&zs);
    if (!ok) return false;
    // CRC and size are set only on success.
    result.Crc = crc;
    result.Size = size;
    return true;
}

namespace {
// The fields the local header and the directory share.
void CommonFields(std::string& s, uint32_t flags, const ZipStamp& stamp, const PackedMember& m,
                  uint64_t csize, size_t nameLength) {
    // These 26 bytes follow the signature in the local header and the "made by" field in the
    // directory record, so the reader finds the name length at 26 in one and 28 in the other.
    Put16(s, 20);  // version needed: 2.0 (deflate, encryption)
    Put16(s, flags);
    Put16(s, 8);   // deflated
    Put16(s, stamp.DosTime);
    Put16(s, stamp.DosDate);
    Put32(s, m.Crc);
    // csize counts the encryption header too when the member is encrypted.
    Put32(s, uint32_t(csize));
    Put32(s, uint32_t(m.Size));
    Put16(s, uint32_t(nameLength));
    Put16(s, 0);   // extra field length
}
} // namespace

// Sums exactly what WriteSingleZip emits: local header and name, encryption header and packed
// data, directory record and name, end record; no extra fields or comments are written.
uint64_t SingleZipSize(const std::string& memberName, const PackedMember& m, bool encrypted) {
    uint64_t csize = m.PackedSize + (encrypted ? kCryptHead : 0);
    return kLocalSize + memberName.size() + csize + kCentralSize + memberName.size() + kEndSize;
}

bool WriteSingleZip(const std::string& memberName, const PackedMember& m, std::istream& packed,
                    const std::string& password, const ZipStamp& stamp, const ByteSink& out,
                    std::string& error) {
    // An empty password means a plain member with flag bit 0 clear.
    const bool encrypt = !password.empty();
    const uint64_t csize = m.PackedSize + (encrypt ? kCryptHead : 0);
    // An empty name is refused under the same message as the size limits.
    if (memberName.empty() || memberName.size() > 0xffff || m.Size >= kZipLimit ||
        csize >= kZipLimit) {
        error = "too large for a zip";
        return false;
    }
    const uint32_t flags = encrypt ? 1 : 0;
    std::string head;
    Put32(head, kLocalSig);
    CommonFields(head, flags, stamp, m, csize, memberName.size());
    head += memberName;
    out(head.data(), head.size());

    ZipCrypto zc(password);
    if (encrypt) {
        char crypt[kCryptHead];
        // The header is random bytes from the stamp followed by two CRC bytes; encoding it first
        // leaves the cipher in the state the data must continue from.
        std::memcpy(crypt, stamp.Head, kCryptHead - 2);
        crypt[kCryptHead - 2] = char((m.Crc >> 16) & 0xff);
        crypt[kCryptHead - 1] = char(m.Crc >> 24);  // the check byte readers test
        zc.Encode(crypt, sizeof crypt);
        out(crypt, sizeof crypt);
    }
    std::vector<char> buf(kOutChunk);
    // Copies exactly PackedSize bytes, so `packed` must be positioned at the start of the deflated
    // data DeflateStream wrote.
    for (uint64_t left = m.PackedSize; left > 0;) {
        size_t n = size_t(std::min<uint64_t>(left, buf.size()));
        packed.read(buf.data(), std::streamsize(n));
        if (size_t(packed.gcount()) != n) {
            error = "the packed data ended early";
            return false;
        }
        if (encrypt) zc.Encode(buf.data(), n);
        out(buf.data(), n);
        left -= n;
    }

    // The member starts at offset 0, so the directory begins right after its header, name and
    // data.
    const uint32_t cdOffset = uint32_t(kLocalSize + memberName.size() + csize);
    std::string tail;
    Put32(tail, kCentralSig);
    Put16(tail, 20);    // made by: MS-DOS, 2.0
    CommonFields(tail, flags, stamp, m, csize, memberName.size());
    Put16(tail, 0);     // comment length
    Put16(tail, 0);     // disk
    Put16(tail, 0);     // internal attributes
    Put32(tail, 0x20);  // external attributes: archive
    // The reader rejects any other offset.
    Put32(tail, 0);     // local header offset
    tail += memberName;
    // Measured before the end record is appended: the directory record and its name only.
    const uint32_t cdSize = uint32_t(tail.size());
    Put32(tail, kEndSig);
    // Both disk numbers 0, then one entry on this disk and one in all; Finish reads the total at
    // offset 10.
    Put16(tail, 0);
    Put16(tail, 0);
    Put16(tail, 1);
    Put16(tail, 1);
    Put32(tail, cdSize);
    Put32(tail, cdOffset);
    Put16(tail, 0);     // comment length
    out(tail.data(), tail.size());
    return true;
}

// ------------------------------------------------------------------ reading

struct SingleZipReader::State {
    // Phases run Header, CryptHeader (encrypted only), Data, Trailer; Failed can be entered from
    // any and is never left.
    enum Phase { Header, CryptHeader, Data, Trailer, Failed } phase = Header;
    std::string password;
    ByteSink onContent;
    std::string error;

    std::string head;          // local header, name and extra field
    uint32_t flags = 0, method = 0, dosTime = 0, crc = 0, csize = 0, usize = 0;
    // Starts at the fixed header size and grows once to take the name and extra field after their
    // lengths are read.
    size_t headNeed = kLocalSize;
    bool headParsed = false, encrypted = false, sizesLater = false;
    std::string name;

    ZipCrypto crypto{""};
    std::string cryptHead;
    uint64_t dataLeft = 0;     // packed bytes still to come (sizes known)
    uint64_t consumed = 0;     // packed bytes read, the encryption header included
    uint64_t zipOffset = 0;    // bytes of the zip seen so far
    // Zip offset of the trailer's first byte, used to turn directory offsets into positions within
    // trailer.
    uint64_t trailerStart = 0;

    z_stream zs{};
    bool inflating = false, ended = false;
    // plain is a writable copy of incoming bytes for in-place decryption, since Put's input is
    // const; out is inflate's output buffer, sized by the constructor.
    std::vector<char> plain, out;
    uint32_t contentCrc = uint32_t(crc32(0L, Z_NULL, 0));
    uint64_t written = 0;

    std::string trailer;
    // A stored member whose sizes follow its data ends where the directory
    // says: its last bytes (at most a trailer's worth, still encrypted) are
    // held back until Finish has read the directory after them.
    std::string held;

    // inflating is set only after inflateInit2 succeeded, so only an initialised stream is ended.
    ~State() {
        if (inflating) inflateEnd(&zs);
    }
    // The first error is kept; later ones are ignored.
    void Fail(const std::string& why) {
        if (phase == Failed) return;
        error = why;
        phase = Failed;
    }
    // With sizes known, any output beyond the announced size fails at once; the running CRC and
    // count are compared with the directory in Finish.
    bool Emit(const char* d, size_t n) {
        if (!sizesLater && written + n > usize) {
            Fail("zip member data damaged (or wrong password)");  // more than announced
            return false;
        }
        contentCrc = Crc32(contentCrc, d, n);
        written += n;
        if (n && onContent) onContent(d, n);
        return true;
    }
    // Reads flags, method, time, CRC and sizes at their local header offsets; bit 0 marks
    // encryption and bit 3 sizes that follow the data, in which case csize and usize do not bound
    // the data.
    void ParseHeader() {
        if (Get32(head, 0) != kLocalSig) return Fail("not a zip archive");
        flags = Get16(head, 6);
        method = Get16(head, 8);
        dosTime = Get16(head, 10);
        crc = Get32(head, 14);
        csize = Get32(head, 18);
        usize = Get32(head, 22);
        encrypted = (flags & 1) != 0;
        sizesLater = (flags & 8) != 0;
        if (method != 0 && method != 8) return Fail("zip member uses an unsupported method");
        if (encrypted && password.empty())
            return Fail("zip member is encrypted and no password was given");
        if (!sizesLater && encrypted && csize < kCryptHead)
            return Fail("zip member data cut short");
        if (method == 8) {
            if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return Fail("inflate failed");
            inflating = true;
        }
        crypto = ZipCrypto(encrypted ? password : "");
        // The encryption header is taken by the CryptHeader phase, so it is left out of the data
        // count.
        dataLeft = sizesLater ? 0 : uint64_t(csize) - (encrypted ? kCryptHead : 0);
        phase = encrypted ? CryptHeader : Data;
        // A plain member announced with no data goes straight to Trailer.
        if (phase == Data && !sizesLater && dataLeft == 0) EndData();
    }
    // stored, sizes after the data: everything but the last kMaxTrailer
    // bytes is member data; those wait in held
    bool HoldsBack() const { return method == 0 && sizesLater; }
    // At least kMaxTrailer bytes stay held so the descriptor, directory and end record are never
    // emitted as content; releasing only when twice that has piled up limits copying, e.g. at
    // 2*kMaxTrailer held, kMaxTrailer are released.
    void Hold(const char* d, size_t n) {
        held.append(d, n);
        if (held.size() >= 2 * kMaxTrailer) Release(held.size() - kMaxTrailer);
    }
    // the first n held bytes are member data
    void Release(size_t n) {
        // Decryption happens at release, in order, so the cipher state stays in step with the
        // bytes.
        plain.assign(held.data(), held.data() + n);
        if (encrypted) crypto.Decode(plain.data(), n);
        Emit(plain.data(), n);
        consumed += n;
        held.erase(0, n);
    }
    // the packed data has ended: the rest is the trailer
    void EndData() {
        // A deflated member must reach its stream end by the time its packed bytes run out.
        if (method == 8 && !ended) return Fail("zip member data damaged (or wrong password)");
        trailerStart = zipOffset;
        phase = Trailer;
    }
    // takes packed bytes (already decrypted); returns how many belong to
    // the member's data (a deflated stream may end before them all)
    size_t Feed(char* d, size_t n) {
        // Stored data is all member data.
        if (method == 0) {
            Emit(d, n);
            return n;
        }
        zs.next_in = reinterpret_cast<Bytef*>(d);
        zs.avail_in = uInt(n);
        // Inflates until the input is taken or the stream ends; Z_BUF_ERROR with output space left
        // means inflate needs more input.
        while (phase == Data && !ended && zs.avail_in > 0) {
            zs.next_out = reinterpret_cast<Bytef*>(out.data());
            zs.avail_out = uInt(out.size());
            int z = inflate(&zs, Z_NO_FLUSH);
            if (z != Z_OK && z != Z_STREAM_END && z != Z_BUF_ERROR) {
                Fail("zip member data damaged (or wrong password)");
                break;
            }
            if (!Emit(out.data(), out.size() - zs.avail_out)) break;
            if (z == Z_STREAM_END) ended = true;
            else if (z == Z_BUF_ERROR && zs.avail_out != 0) break;
        }
        // inflate may still hold output for the input it has taken
        while (phase == Data && !ended && zs.avail_in == 0) {
            zs.next_out = reinterpret_cast<Bytef*>(out.data());
            zs.avail_out = uInt(out.size());
            int z = inflate(&zs, Z_NO_FLUSH);
            if (z != Z_OK && z != Z_STREAM_END && z != Z_BUF_ERROR) {
                Fail("zip member data damaged (or wrong password)");
                break;
            }
            size_t made = out.size() - zs.avail_out;
            if (!Emit(out.data(), made)) break;
            if (z == Z_STREAM_END) ended = true;
            if (made == 0) break;
        }
        // used falls below n only after the stream ended; with sizes known leftover bytes mean
        // damage, with sizes later the rest goes on as trailer.
        size_t used = n - zs.avail_in;
        if (ended && used < n && !sizesLater && phase == Data)
            Fail("zip member data damaged (or wrong password)");  // data after the stream's end
        return used;
    }
    void Put(const char* data, size_t n) {
        while (n > 0 && phase != Failed) {
            switch (phase) {
            case Header: {
                // The header is gathered across Put calls, first the fixed part, then name and
                // extra field.
                size_t take = std::min(n, headNeed - head.size());
                head.append(data, take);
                data += take, n -= take, zipOffset += take;
                if (head.size() < headNeed) break;
                if (!headParsed) {
                    headParsed = true;
                    if (Get32(head, 0) != kLocalSig) return Fail("not a zip archive");
                    // Name length sits at 26 and extra field length at 28.
                    headNeed = kLocalSize + Get16(head, 26) + Get16(head, 28);
                    if (head.size() < headNeed) break;
                }
                name = head.substr(kLocalSize, Get16(head, 26));
                ParseHeader();
                break;
            }
            case CryptHeader: {
                // Gathered across calls and decoded only when complete; decoding it advances the
                // cipher for the data.
                size_t take = std::min(n, kCryptHead - cryptHead.size());
                cryptHead.append(data, take);
                data += take, n -= take, zipOffset += take, consumed += take;
                if (cryptHead.size() < kCryptHead) break;
                crypto.Decode(&cryptHead[0], kCryptHead);
                if (uint8_t(cryptHead[kCryptHead - 1]) != ZipCrypto::CheckByte(flags, crc, dosTime))
                    return Fail("wrong password");
                phase = Data;
                if (!sizesLater && dataLeft == 0) EndData();
                break;
            }
            case Data: {
                // Held bytes stay encrypted until Release.
                if (HoldsBack()) {
                    Hold(data, n);
                    zipOffset += n;
                    n = 0;
                    break;
                }
                // With sizes known the take stops at dataLeft so trailer bytes wait for the next
                // phase; with sizes later all bytes are offered and Feed tells how many the stream
                // used.
                size_t take = sizesLater ? n : size_t(std::min<uint64_t>(n, dataLeft));
                plain.assign(data, data + take);
                if (encrypted) crypto.Decode(plain.data(), take);
                size_t used = Feed(plain.data(), take);
                if (phase == Failed) return;
                if (used == 0 && !ended)  // inflate took nothing: it can go no further
                    return Fail("zip member data damaged (or wrong password)");
                data += used, n -= used, zipOffset += used, consumed += used;
                if (!sizesLater) {
                    dataLeft -= used;
                    if (dataLeft == 0) EndData();
                } else if (ended) {
                    EndData();
                }
                break;
            }
            case Trailer: {
                // A longer trailer cannot belong to one member; one starting with a local header
                // signature means another member follows.
                if (trailer.size() + n > kMaxTrailer)
                    return Fail(Get32(trailer, 0) == kLocalSig || trailer.size() < 4
                                    ? "zip holds more than one member, not exactly one"
                                    : "zip directory damaged");
                trailer.append(data, n);
                zipOffset += n;
                n = 0;
                break;
            }
            case Failed: return;
            }
        }
    }
    // Finds the end record and the directory record in the held bytes, hands
    // the member's last data bytes on, and leaves the rest as the trailer.
    bool SplitHeld() {
        // Searches held from its end for an end record whose comment runs exactly to the last
        // byte, locates the directory through its offset, and takes its csize less the bytes
        // already consumed as the data still held.
        const std::string& t = held;
        size_t end = std::string::npos;
        for (size_t at = t.size() >= kEndSize ? t.size() - kEndSize + 1 : 0; at-- > 0;) {
            if (Get32(t, at) == kEndSig && at + kEndSize + Get16(t, at + 20) == t.size()) {
                end = at;
                break;
            }
        }
        if (end == std::string::npos) {
            Fail("zip member data cut short");
            return false;
        }
        uint64_t heldStart = zipOffset - t.size();
        uint64_t cdOffset = Get32(t, end + 16);
        if (cdOffset < heldStart || cdOffset - heldStart + kCentralSize > end ||
            Get32(t, size_t(cdOffset - heldStart)) != kCentralSig) {
            Fail("zip directory damaged");
            return false;
        }
        uint64_t cCsize = Get32(t, size_t(cdOffset - heldStart) + 20);
        // the packed bytes the directory announces, less those already taken
        if (cCsize < consumed || cCsize - consumed > cdOffset - heldStart) {
            Fail("zip member data cut short");
            return false;
        }
        Release(size_t(cCsize - consumed));
        if (phase == Failed) return false;
        // Offset of the first byte left after the released data.
        trailerStart = zipOffset - held.size();
        trailer.swap(held);
        held.clear();
        phase = Trailer;
        return true;
    }
    // Must be called after the last Put; fills name and size only when every check passes.
    bool Finish(std::string& memberName, uint64_t& size, std::string& why) {
        memberName.clear();
        size = 0;
        auto fail = [&](const std::string& w) {
            why = w;
            return false;
        };
        // Stored data with sizes later is still held until the directory shows where it ends.
        if (phase == Data && HoldsBack()) {
            // the directory at the end tells where the data ended
            if (!SplitHeld()) return fail(error);
        }
        if (phase == Failed) return fail(error);
        // Put never completed the header.
        if (phase == Header) return fail(head.size() < 4 || Get32(head, 0) == kLocalSig
                                             ? "zip member header damaged"
                                             : "not a zip archive");
        if (phase != Trailer) return fail("zip member data cut short");
        const std::string& t = trailer;
        // end of central directory: the last 22 bytes, or before a comment
        if (t.size() < kEndSize) return fail("not a zip archive");
        size_t end = std::string::npos;
        // Searching from the end picks the last end record whose comment reaches exactly the end.
        for (size_t at = t.size() - kEndSize + 1; at-- > 0;) {
            if (Get32(t, at) == kEndSig && at + kEndSize + Get16(t, at + 20) == t.size()) {
                end = at;
                break;
            }
        }
        if (end == std::string::npos) return fail("not a zip archive");
        uint32_t entries = Get16(t, end + 10);
        if (entries != 1)
            return fail("zip holds " + std::to_string(entries) + " members, not exactly one");
        uint64_t cdSize = Get32(t, end + 12), cdOffset = Get32(t, end + 16);
        // The directory must lie wholly inside the trailer, before the end record.
        if (cdOffset < trailerStart || cdSize < kCentralSize ||
            cdOffset - trailerStart + cdSize > end)
            return fail("zip directory damaged");
        size_t c = size_t(cdOffset - trailerStart);
        if (Get32(t, c) != kCentralSig) return fail("zip directory damaged");
        uint32_t nameLen = Get16(t, c + 28);
        if (c + kCentralSize + nameLen > end) return fail("zip directory damaged");
        uint32_t cFlags = Get16(t, c + 8), cMethod = Get16(t, c + 10), cCrc = Get32(t, c + 16);
        uint32_t cCsize = Get32(t, c + 20), cUsize = Get32(t, c + 24), local = Get32(t, c + 42);
        // The directory must agree with the local header on offset 0, method and encryption bit.
        if (local != 0 || cMethod != method || (cFlags & 1) != (flags & 1))
            return fail("zip member header damaged");
        // between the data and the directory: nothing, or the data descriptor
        size_t gap = c;
        // With sizes later only a 12-byte descriptor (CRC and both sizes) may sit before the
        // directory, 16 bytes with its optional signature; otherwise nothing.
        if (sizesLater) {
            size_t sig = gap >= 4 && Get32(t, 0) == kDescriptorSig ? 4 : 0;
            if (gap != sig + 12) return fail("zip directory damaged");
        } else if (gap != 0) {
            return fail("zip directory damaged");
        }
        // consumed counts the encryption header and data, as the directory's csize does.
        if (cCsize != consumed || (!sizesLater && (csize != cCsize || usize != cUsize || crc != cCrc)))
            return fail("zip member data cut short");
        // The content actually produced must match the directory's size and CRC.
        if (written != cUsize || contentCrc != cCrc)
            return fail("CRC error: zip member damaged (or wrong password)");
        memberName = t.substr(c + kCentralSize, nameLen);
        size = written;
        return true;
    }
};

// State lives on the heap and is owned by the reader; out gets its 64 KiB here.
SingleZipReader::SingleZipReader(const std::string& password, ByteSink onContent)
    : s_(new State) {
    s_->password = password;
    s_->onContent = std::move(onContent);
    s_->out.resize(kOutChunk);
}
// Frees the state, which also ends any active inflate stream.
SingleZipReader::~SingleZipReader() { delete s_; }
void SingleZipReader::Put(const char* data, size_t n) { s_->Put(data, n); }
bool SingleZipReader::Finish(std::string& memberName, uint64_t& contentSize, std::string& error) {
    return s_->Finish(memberName, contentSize, error);
}

} // namespace ilb
