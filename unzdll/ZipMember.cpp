/*
 * Reads zip members for the library. MemoryZip gives minizip a read-only stream over bytes the
 * caller owns. The decoding functions take a member's raw stored bytes from minizip and do the
 * decryption, inflation and checks themselves. The caller positions minizip on a member, reads its
 * directory record with CurrentMember, and passes that record to DecodeCurrent, which streams
 * plain bytes to callbacks, or to DecodeCurrentWhole, which fills a buffer. DecodeCurrentWhole
 * tries libdeflate in one pass first and, on any failure, decodes once more through DecodeCurrent.
 * Size and CRC are always checked against the directory record, and every answer is an UNZ code.
 */
#include "unzdll/UnzDll.h"  // (before minizip: both name UNZ_OK, with the same value)

#include "unzdll/ZipMember.h"

#include <libdeflate.h>

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "format/ZipCrypto.h"

namespace unz {

// The file name and mode are ignored. The opaque pointer set in Open comes back as the stream, so
// every later callback receives the MemoryZip itself.
voidpf ZCALLBACK MemoryZip::OpenStream(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK MemoryZip::Read(voidpf, voidpf stream, void* buf, uLong n) {
    MemoryZip& m = *static_cast<MemoryZip*>(stream);
    // A position at or past the end leaves 0 bytes, so reading there answers 0. Example: size 100,
    // position 90 and a request for 64 copy 10 bytes and move the position to 100.
    uint64_t left = m.pos_ < m.size_ ? m.size_ - m.pos_ : 0;
    if (left < n) n = uLong(left);
    if (n > 0) std::memcpy(buf, m.data_ + m.pos_, n);
    m.pos_ += n;
    return n;
}

// The stream is read-only, so a write always reports 0 bytes written.
uLong ZCALLBACK MemoryZip::Write(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK MemoryZip::Tell(voidpf, voidpf stream) {
    return static_cast<MemoryZip*>(stream)->pos_;
}

// Any origin other than SET or CUR counts from the end. The offset is unsigned, so a seek from the
// end can only land on the end itself. Example: size 1000 with offset 0 gives position 1000; with
// offset 5 it gives 1005, which is refused with -1.
long ZCALLBACK MemoryZip::Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    MemoryZip& m = *static_cast<MemoryZip*>(stream);
    uint64_t base = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
                    : origin == ZLIB_FILEFUNC_SEEK_CUR ? m.pos_
                                                       : m.size_;
    // The offset is tested alone first, and the position never passes size_, so the sum stays at
    // most twice the size.
    if (offset > m.size_ || base + offset > m.size_) return -1;
    m.pos_ = base + offset;
    return 0;
}

// The bytes belong to the caller, so closing frees nothing, and an in-memory stream has no error
// state to report.
int ZCALLBACK MemoryZip::Close(voidpf, voidpf) { return 0; }
int ZCALLBACK MemoryZip::Error(voidpf, voidpf) { return 0; }

unzFile MemoryZip::Open() {
    // The position is reset so that the same MemoryZip can be opened again after an earlier use.
    pos_ = 0;
    zlib_filefunc64_def fn{};
    fn.zopen64_file = OpenStream;
    fn.zread_file = Read;
    fn.zwrite_file = Write;
    fn.ztell64_file = Tell;
    fn.zseek64_file = Seek;
    fn.zclose_file = Close;
    fn.zerror_file = Error;
    fn.opaque = this;
    // The name is passed only to OpenStream, which ignores it.
    return unzOpen2_64("memory.zip", &fn);
}

bool CurrentMember(unzFile f, Member& m) {
    char name[1024];
    // One byte is held back and set to zero below, because minizip leaves a name that fills the
    // buffer unterminated. A longer stored name is cut to 1023 bytes.
    if (unzGetCurrentFileInfo64(f, &m.info, name, sizeof name - 1, nullptr, 0, nullptr, 0) !=
        UNZ_OK)
        return false;
    name[sizeof name - 1] = 0;
    m.name = name;
    return true;
}

int CheckMember(const Member& m, const char* password) {
    // Bit 0 of the general-purpose flag marks traditional encryption. Only method 0 (stored) and
    // Z_DEFLATED are accepted.
    bool encrypted = (m.info.flag & 1) != 0;
    if (encrypted && (!password || !*password)) return UNZ_ERR_PASSWORD;
    if (m.info.compression_method != 0 && m.info.compression_method != Z_DEFLATED)
        return UNZ_ERR_DATA;
    return UNZ_OK;
}

// minizip finds the member and hands out its raw bytes; decryption,
// inflation and the CRC check happen here.
int DecodeCurrent(unzFile f, const Member& m, const char* password,
                  const std::function<bool()>& open,
                  const std::function<bool(const char* data, size_t n)>& write) {
    int checked = CheckMember(m, password);
    if (checked != UNZ_OK) return checked;
    bool encrypted = (m.info.flag & 1) != 0;
    int method = 0, level = 0;
    // The last argument (raw = 1) makes minizip hand out the stored bytes undecoded, which is why
    // decryption and inflation are done here.
    if (unzOpenCurrentFile2(f, &method, &level, 1) != UNZ_OK) return UNZ_ERR_DATA;
    std::vector<char> raw(1 << 16), out(1 << 16);
    int rc = UNZ_OK;
    ilb::ZipCrypto crypto(encrypted ? password : "");
    if (encrypted) {
        char head[ilb::kZipCryptHeader];
        if (unzReadCurrentFile(f, head, sizeof head) != int(sizeof head)) {
            unzCloseCurrentFile(f);
            return UNZ_ERR_DATA;
        }
        crypto.Decode(head, sizeof head);
        // The last decrypted header byte must equal the check byte derived from the flag, CRC and
        // date. A mismatch means a wrong password and is caught before open(), so no target is
        // created.
        if (uint8_t(head[sizeof head - 1]) !=
            ilb::ZipCrypto::CheckByte(m.info.flag, uint32_t(m.info.crc), uint32_t(m.info.dosDate)))
            rc = UNZ_ERR_PASSWORD;
    }
    if (rc != UNZ_OK) {
        unzCloseCurrentFile(f);
        return rc;
    }
    bool deflated = m.info.compression_method == Z_DEFLATED;
    z_stream zs{};
    // Negative window bits select raw deflate without a zlib header, which is how zip stores
    // deflated data.
    if (deflated && inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
        unzCloseCurrentFile(f);
        return UNZ_ERR_DATA;
    }
    if (!open()) {
        if (deflated) inflateEnd(&zs);
        unzCloseCurrentFile(f);
        return UNZ_ERR_WRITE;
    }
    // With encryption, a password that passed the check byte but is still wrong yields garbage.
    // Damage in encrypted data is therefore reported as a password error.
    const int bad = encrypted ? UNZ_ERR_PASSWORD : UNZ_ERR_DATA;
    uLong crc = crc32(0L, Z_NULL, 0);
    uint64_t written = 0;
    bool ended = !deflated;
    auto emit = [&](const char* data, size_t n) {
        // The limit is checked before writing, so write never receives more than uncompressed_size
        // bytes in all. Example: announced 100, written 90, next chunk 20 gives bad and writes
        // nothing.
        if (written + n > m.info.uncompressed_size) return bad;  // more than announced
        if (n && !write(data, n)) return int(UNZ_ERR_WRITE);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), uInt(n));
        written += n;
        return int(UNZ_OK);
    };
    while (rc == UNZ_OK) {
        int n = unzReadCurrentFile(f, raw.data(), unsigned(raw.size()));
        if (n < 0) {
            rc = UNZ_ERR_DATA;
            break;
        }
        if (n == 0) break;
        if (encrypted) crypto.Decode(raw.data(), size_t(n));
        // A stored member's bytes go to emit unchanged.
        if (!deflated) {
            rc = emit(raw.data(), size_t(n));
            continue;
        }
        zs.next_in = reinterpret_cast<Bytef*>(raw.data());
        zs.avail_in = uInt(n);
        // The output buffer is emptied into emit after each inflate call, until this chunk's input
        // is used up or the stream ends.
        while (rc == UNZ_OK && zs.avail_in > 0 && !ended) {
            zs.next_out = reinterpret_cast<Bytef*>(out.data());
            zs.avail_out = uInt(out.size());
            int z = inflate(&zs, Z_NO_FLUSH);
            if (z != Z_OK && z != Z_STREAM_END && z != Z_BUF_ERROR) {
                rc = bad;
                break;
            }
            rc = emit(out.data(), out.size() - zs.avail_out);
            if (z == Z_STREAM_END) ended = true;
            if (z == Z_BUF_ERROR && zs.avail_out != 0) break;  // wants more input
        }
    }
    // drain what inflate still holds
    while (rc == UNZ_OK && deflated && !ended) {
        zs.next_out = reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = uInt(out.size());
        // Z_FINISH lets inflate flush the output it still holds once minizip has no more input.
        int z = inflate(&zs, Z_FINISH);
        if (z != Z_OK && z != Z_STREAM_END && z != Z_BUF_ERROR) rc = bad;
        if (rc == UNZ_OK) rc = emit(out.data(), out.size() - zs.avail_out);
        if (z == Z_STREAM_END) ended = true;
        else if (zs.avail_out != 0) break;  // no progress: input ended early
    }
    if (deflated) inflateEnd(&zs);
    unzCloseCurrentFile(f);
    // Success needs all three: the deflate stream reached its end, the byte count equals the
    // announced size, and the CRC matches.
    if (rc == UNZ_OK && (!ended || written != m.info.uncompressed_size || crc != m.info.crc))
        rc = bad;
    return rc;
}

namespace {
// The deflated member m read whole and inflated into out; UNZ_OK only when
// it inflates to exactly the announced size with the announced CRC, any
// other value when not (the caller then decodes it the streamed way).
int InflateWhole(unzFile f, const Member& m, const char* password, char* out) {
    const bool encrypted = (m.info.flag & 1) != 0;
    const uint64_t size = m.info.uncompressed_size;
    // crc32 takes a uInt length and libdeflate takes a size_t. A larger member, for example 5 GiB,
    // is refused here and left to the streamed path.
    if (size > SIZE_MAX || size > uInt(-1)) return UNZ_ERR_DATA;
    int method = 0, level = 0;
    if (unzOpenCurrentFile2(f, &method, &level, 1) != UNZ_OK) return UNZ_ERR_DATA;
    // what arrives, not what the directory claims, decides the allocation
    std::vector<char> raw;
    int n;
    do {
        size_t at = raw.size();
        // The buffer grows by 64 KiB per read and is trimmed back to the bytes actually read, so
        // it ends holding exactly the raw member.
        raw.resize(at + (1 << 16));
        n = unzReadCurrentFile(f, raw.data() + at, 1 << 16);
        raw.resize(at + size_t(n > 0 ? n : 0));
    } while (n > 0);
    unzCloseCurrentFile(f);
    if (n < 0) return UNZ_ERR_DATA;
    size_t skip = 0;
    if (encrypted) {
        if (raw.size() < ilb::kZipCryptHeader) return UNZ_ERR_DATA;
        ilb::ZipCrypto crypto(password);
        // The whole buffer is decrypted in one pass, header included; the header is then skipped.
        crypto.Decode(raw.data(), raw.size());
        skip = ilb::kZipCryptHeader;
        if (uint8_t(raw[skip - 1]) !=
            ilb::ZipCrypto::CheckByte(m.info.flag, uint32_t(m.info.crc), uint32_t(m.info.dosDate)))
            return UNZ_ERR_PASSWORD;
    }
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    if (!d) return UNZ_ERR_DATA;
    // With no actual-size pointer, libdeflate succeeds only when the output is exactly size bytes,
    // so a shorter or longer stream fails here.
    libdeflate_result r =
        libdeflate_deflate_decompress(d, raw.data() + skip, raw.size() - skip, out, size_t(size), nullptr);
    libdeflate_free_decompressor(d);
    if (r != LIBDEFLATE_SUCCESS) return UNZ_ERR_DATA;
    uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(out), uInt(size));
    return crc == m.info.crc ? int(UNZ_OK) : int(UNZ_ERR_DATA);
}
} // namespace

int DecodeCurrentWhole(unzFile f, const Member& m, const char* password, char* out) {
    // A stored member, a failed check or any InflateWhole failure falls through to DecodeCurrent.
    // That call reopens the member, overwrites out, and gives the final code.
    if (CheckMember(m, password) == UNZ_OK && m.info.compression_method == Z_DEFLATED &&
        InflateWhole(f, m, password, out) == UNZ_OK)
        return UNZ_OK;
    size_t used = 0;
    // No target needs opening, so open always succeeds. The emit limit in DecodeCurrent keeps the
    // memcpy within the room out has for the announced size.
    return DecodeCurrent(
        f, m, password, [] { return true; },
        [&](const char* data, size_t n) {
            // (never more than the announced size)
            std::memcpy(out + used, data, n);
            used += n;
            return true;
        });
}

} // namespace unz
