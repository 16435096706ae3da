/*
 * Reads and writes the installation archive's binary layout. Byte helpers turn the header and
 * entry records into structs and back, and the walk functions read a ByteSource strictly forward.
 * ReadHeader checks the plain signature and unscrambles the header. ReadEntriesStreamed then reads
 * each entry's digest, record and payload, giving the payload to the callback as a LimitedSource
 * capped at the record's Size and skipping whatever the callback leaves unread. ReadEntries wraps
 * that walk to gather payloads in memory, and ReadArchive and ReadArchiveStreamed run ReadHeader
 * before the entry walk, with one key byte for header and records.
 */
#include "format/IlbFormat.h"

#include <algorithm>
#include <cstring>

namespace ilb {

// The trailing zero is part of the 12 bytes that SignatureMatches compares, so a longer text with
// the same start does not match.
const uint8_t kSignature[kSignatureSize] = {'Q', 'P', 'T', '2', 'I', 'N',
                                            'S', 'T', 'A', 'L', 'L', 0};

namespace {
uint32_t GetLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void PutLE32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
// Stops at the first zero or at max, so a field with no terminator gives exactly max characters
// and nothing past it is read.
std::string TextOf(const char* p, size_t max) {
    size_t n = 0;
    while (n < max && p[n] != 0) ++n;
    return std::string(p, n);
}
} // namespace

void ScrambleBytes(void* buffer, size_t count, uint8_t key) {
    auto* p = static_cast<uint8_t*>(buffer);
    for (size_t i = 0; i < count; ++i) p[i] ^= key;
}

bool SignatureMatches(const uint8_t* bytes12) {
    return std::memcmp(bytes12, kSignature, kSignatureSize) == 0;
}

// BuildDate takes the bytes at offsets 3..19, and byte 16 is forced to zero, so an unterminated
// date yields 16 characters; EntryCount starts at offset 20.
ArchiveHeader DecodeHeader(const uint8_t* b) {
    ArchiveHeader h;
    h.VersionMajor = b[0];
    h.VersionMinor = b[1];
    h.VersionBuild = b[2];
    std::memcpy(h.BuildDate, b + 3, 17);
    h.BuildDate[16] = 0;
    h.EntryCount = GetLE32(b + 20);
    return h;
}

// The buffer is zeroed first, so the bytes after the date text, including its terminator, are
// zero. TextOf caps the date at 16 characters, which keeps offset 19 zero.
void EncodeHeader(const ArchiveHeader& h, uint8_t* b) {
    std::memset(b, 0, kHeaderSize);
    b[0] = h.VersionMajor;
    b[1] = h.VersionMinor;
    b[2] = h.VersionBuild;
    std::string date = TextOf(h.BuildDate, kMaxBuildDate);
    std::memcpy(b + 3, date.data(), date.size());
    PutLE32(b + 20, h.EntryCount);
}

// The name's 24 bytes sit at offsets 4..27, with the last one forced to zero; Size starts at
// offset 28.
EntryRecord DecodeRecord(const uint8_t* b) {
    EntryRecord r;
    r.Kind = GetLE32(b);
    std::memcpy(r.StoredName, b + 4, 24);
    r.StoredName[23] = 0;
    r.Size = GetLE32(b + 28);
    return r;
}

void EncodeRecord(const EntryRecord& r, uint8_t* b) {
    std::memset(b, 0, kRecordSize);
    PutLE32(b, r.Kind);
    std::string name = TextOf(r.StoredName, kMaxStoredName);
    std::memcpy(b + 4, name.data(), name.size());
    PutLE32(b + 28, r.Size);
}

std::string VersionText(const ArchiveHeader& h) {
    return std::to_string(h.VersionMajor) + "." + std::to_string(h.VersionMinor) + "." +
           std::to_string(h.VersionBuild);
}

std::string BuildDateText(const ArchiveHeader& h) { return TextOf(h.BuildDate, kMaxBuildDate); }

std::string StoredNameText(const EntryRecord& r) { return TextOf(r.StoredName, kMaxStoredName); }

// Example: "abcdfile.txt" gives "file.txt"; a name of four characters or fewer gives an empty
// string.
std::string TargetName(const EntryRecord& r) {
    std::string s = StoredNameText(r);
    return s.size() > 4 ? s.substr(4) : std::string();
}

// At the end this returns 0, and pos_ never passes size_.
size_t MemorySource::Read(void* buffer, size_t count) {
    size_t n = std::min(count, size_ - pos_);
    if (n) std::memcpy(buffer, data_ + pos_, n);
    pos_ += n;
    return n;
}

const char* ReadStatusText(ReadStatus s) {
    switch (s) {
    case ReadStatus::Ok: return "archive is well-formed";
    case ReadStatus::Missing: return "no archive file";
    case ReadStatus::ShortSignature: return "fewer than 12 signature bytes";
    case ReadStatus::BadSignature: return "signature differs (not an installation archive)";
    case ReadStatus::ShortHeader: return "fewer than 24 header bytes";
    case ReadStatus::BadDigestLength: return "digest length byte missing or below 10";
    case ReadStatus::ShortDigest: return "digest text shorter than announced";
    case ReadStatus::ShortRecord: return "fewer than 32 record bytes";
    case ReadStatus::BadRecord: return "entry record damaged (stored name or size out of range)";
    case ReadStatus::ShortPayload: return "archive ends inside a payload";
    case ReadStatus::TrailingData: return "bytes follow the last entry";
    case ReadStatus::Stopped: return "stopped";
    }
    // Reached only for a value outside the listed enumerators.
    return "unknown";
}

ReadStatus ReadHeader(ByteSource& src, uint8_t key, ArchiveHeader& header) {
    uint8_t sig[kSignatureSize];
    if (src.Read(sig, sizeof sig) < sizeof sig) return ReadStatus::ShortSignature;
    if (!SignatureMatches(sig)) return ReadStatus::BadSignature;
    uint8_t hb[kHeaderSize];
    if (src.Read(hb, sizeof hb) < sizeof hb) return ReadStatus::ShortHeader;
    // XOR with one byte is its own inverse, so the scrambling call also unscrambles.
    ScrambleBytes(hb, sizeof hb, key);
    header = DecodeHeader(hb);
    return ReadStatus::Ok;
}

ReadStatus ReadArchive(ByteSource& src, uint8_t key, ArchiveHeader& header, bool wantPayloads,
                       const EntryFn& onEntry) {
    ReadStatus st = ReadHeader(src, key, header);
    if (st != ReadStatus::Ok) return st;
    return ReadEntries(src, key, header, wantPayloads, onEntry);
}

namespace {
// At most `left` bytes of the underlying source: one payload.
class LimitedSource : public ByteSource {
public:
    LimitedSource(ByteSource& src, uint64_t size) : src_(src), left_(size) {}
    size_t Read(void* buffer, size_t count) override {
        // Compared in 64 bits, so a remaining size beyond size_t's range on a 32-bit build cannot
        // wrap.
        size_t want = size_t(std::min<uint64_t>(count, left_));
        if (want == 0 || ended_) return 0;
        size_t got = src_.Read(buffer, want);
        left_ -= got;
        // After a short read the source is not asked again, and Skip stops.
        if (got < want) ended_ = true;
        return got;
    }
    // Reads and drops what is left; false when the source ends first.
    bool Skip() {
        uint8_t chunk[1 << 14];
        while (left_ > 0 && !ended_) Read(chunk, sizeof chunk);
        // True only when every byte of the payload was consumed.
        return left_ == 0;
    }

private:
    ByteSource& src_;
    uint64_t left_;
    bool ended_ = false;
};
} // namespace

ReadStatus ReadArchiveStreamed(ByteSource& src, uint8_t key, ArchiveHeader& header,
                               const StreamedEntryFn& onEntry) {
    ReadStatus st = ReadHeader(src, key, header);
    if (st != ReadStatus::Ok) return st;
    return ReadEntriesStreamed(src, key, header, onEntry);
}

ReadStatus ReadEntriesStreamed(ByteSource& src, uint8_t key, const ArchiveHeader& header,
                               const StreamedEntryFn& onEntry) {
    Entry e;
    for (uint32_t i = 0; i < header.EntryCount; ++i) {
        e.Index = i;
        uint8_t n = 0;
        // A missing byte or a length below 10 gives BadDigestLength; a byte caps the length at
        // 255.
        if (src.Read(&n, 1) < 1 || n < kMinDigestLength) return ReadStatus::BadDigestLength;
        e.Digest.assign(n, '\0');
        // n is at least 10 here, so the string is not empty and &e.Digest[0] is valid.
        if (src.Read(&e.Digest[0], n) < n) return ReadStatus::ShortDigest;
        uint8_t rb[kRecordSize];
        if (src.Read(rb, sizeof rb) < sizeof rb) return ReadStatus::ShortRecord;
        ScrambleBytes(rb, sizeof rb, key);
        e.Record = DecodeRecord(rb);
        // The zero search runs on the raw unscrambled bytes, because DecodeRecord forces a
        // terminator and would hide a name that fills all 24 bytes.
        if (!std::memchr(rb + 4, 0, 24) || !ValidStoredName(StoredNameText(e.Record)) || e.Record.Size == 0)
            return ReadStatus::BadRecord;
        LimitedSource payload(src, e.Record.Size);
        // A false answer returns Stopped at once, without skipping the rest of the payload.
        if (!onEntry(e, payload)) return ReadStatus::Stopped;
        if (!payload.Skip()) return ReadStatus::ShortPayload;
    }
    uint8_t extra;
    // One extra byte after the last entry is enough for TrailingData.
    if (src.Read(&extra, 1) != 0) return ReadStatus::TrailingData;
    return ReadStatus::Ok;
}

ReadStatus ReadEntries(ByteSource& src, uint8_t key, const ArchiveHeader& header,
                       bool wantPayloads, const EntryFn& onEntry) {
    // Both buffers are reused for every entry; Payload is cleared but keeps its capacity.
    Entry full;
    std::vector<uint8_t> chunk(1 << 16);
    return ReadEntriesStreamed(src, key, header, [&](const Entry& e, ByteSource& payload) {
        full.Index = e.Index;
        full.Digest = e.Digest;
        full.Record = e.Record;
        full.Payload.clear();
        // memory grows with the bytes actually present, never with the
        // size a damaged record claims
        uint64_t present = 0;
        size_t got;
        while ((got = payload.Read(chunk.data(), chunk.size())) > 0) {
            if (wantPayloads)
                full.Payload.insert(full.Payload.end(), chunk.begin(), chunk.begin() + got);
            present += got;
        }
        // an archive that ends inside the payload: the walk says so
        if (present < e.Record.Size) return true;
        return onEntry(full);
    });
}

} // namespace ilb
