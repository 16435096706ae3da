/*
 * Encodes and decodes the archive layout: a signature in clear, a scrambled header, then for each
 * entry a digest-length byte, the digest text, a scrambled fixed-size record and the payload
 * bytes. Numbers are little-endian, and text fields are zero-padded. ReadHeader and ReadEntries
 * take these pieces in order from any ByteSource, and ReadArchive runs both. The name checks
 * decide which stored names can be installed as Windows files.
 */
#include "archive/IlbFormat.h"

#include <algorithm>
#include <cstring>

namespace ilb {

const uint8_t kSignature[kSignatureSize] = {'Q', 'P', 'T', '2', 'I', 'N',
                                            'S', 'T', 'A', 'L', 'L', 0};

namespace {
// Assembles four bytes lowest first: bytes 01 02 00 00 give 0x201 = 513.
uint32_t GetLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void PutLE32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
// Counts characters up to the first zero, but never past max. A field filled to its end without a
// terminator still yields at most max characters.
std::string TextOf(const char* p, size_t max) {
    size_t n = 0;
    while (n < max && p[n] != 0) ++n;
    return std::string(p, n);
}
} // namespace

// XOR with the same key is its own inverse, so this one routine both scrambles and unscrambles.
void ScrambleBytes(void* buffer, size_t count, uint8_t key) {
    auto* p = static_cast<uint8_t*>(buffer);
    for (size_t i = 0; i < count; ++i) p[i] ^= key;
}

bool SignatureMatches(const uint8_t* bytes12) {
    return std::memcmp(bytes12, kSignature, kSignatureSize) == 0;
}

// Header bytes 0-2 hold the version parts, 3-19 the date field and 20-23 the entry count. The last
// copied date byte is overwritten with zero, so at most 16 characters survive even when the file
// holds no terminator.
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

void EncodeHeader(const ArchiveHeader& h, uint8_t* b) {
    // Zeroing the whole block first leaves every byte after the date text zero.
    std::memset(b, 0, kHeaderSize);
    b[0] = h.VersionMajor;
    b[1] = h.VersionMinor;
    b[2] = h.VersionBuild;
    std::string date = TextOf(h.BuildDate, kMaxBuildDate);
    std::memcpy(b + 3, date.data(), date.size());
    PutLE32(b + 20, h.EntryCount);
}

// Record bytes 0-3 hold the kind, 4-27 the stored name and 28-31 the size. The name's last byte is
// forced to zero, so at most 23 characters survive.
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

// Joins the three parts in decimal: 2, 10 and 7 give "2.10.7".
std::string VersionText(const ArchiveHeader& h) {
    return std::to_string(h.VersionMajor) + "." + std::to_string(h.VersionMinor) + "." +
           std::to_string(h.VersionBuild);
}

std::string BuildDateText(const ArchiveHeader& h) { return TextOf(h.BuildDate, kMaxBuildDate); }

std::string StoredNameText(const EntryRecord& r) { return TextOf(r.StoredName, kMaxStoredName); }

// Drops the four-character prefix: "0001notes.txt" yields "notes.txt", and a name of four
// characters or fewer yields an empty string.
std::string TargetName(const EntryRecord& r) {
    std::string s = StoredNameText(r);
    return s.size() > 4 ? s.substr(4) : std::string();
}

// Rejects names outside the length bounds, control characters, DEL, and every character in the
// list, which includes both path separators and the drive colon.
bool ValidStoredName(const std::string& name) {
    if (name.size() < kMinStoredName || name.size() > kMaxStoredName) return false;
    for (unsigned char c : name) {
        if (c < 32 || c == 127) return false;
        if (std::strchr("\\/:*?\"<>|", c)) return false;
    }
    // the installed name (after the four-character prefix) must be a real name
    std::string target = name.substr(4);
    // Example: "0001.." or "0001 . " is refused, because its installed part is only dots and
    // blanks.
    if (std::all_of(target.begin(), target.end(), [](char c) { return c == '.' || c == ' '; }))
        return false;
    return true;
}

const char* const kSetupFileName = "setup.exe";
const char* const kUnzDllFileName = "UnzDll.dll";
const char* const kArchiveFileName = "qptinst.ilb";

namespace {
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Lengths must agree first. ASCII letters then match without regard to case, and every other byte
// must match exactly.
bool EqualsIgnoringCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

// "1".."9", "0", or a superscript 1, 2, 3: one ANSI byte (B9, B2, B3) or
// its two UTF-8 bytes (C2 B9, C2 B2, C2 B3).
bool PortDigit(const std::string& s) {
    auto superscript = [](unsigned char c) { return c == 0xB9 || c == 0xB2 || c == 0xB3; };
    if (s.size() == 1) return (s[0] >= '0' && s[0] <= '9') || superscript(s[0]);
    return s.size() == 2 && (unsigned char)s[0] == 0xC2 && superscript(s[1]);
}
} // namespace

// Example: "com1 .txt" gives the stem "com1"; its first three letters match COM and "1" is a port
// digit, so it is a device. "COM10" is not, because "10" is two bytes that are not a UTF-8
// superscript.
bool ReservedDeviceName(const std::string& name) {
    // the device is named by the part before the first dot, blanks dropped
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* d : kDevices)
        if (EqualsIgnoringCase(stem, d)) return true;
    // A stem this short that is not in the list cannot be a port. The check also keeps substr from
    // running past the end of a shorter stem.
    if (stem.size() < 4) return false;
    std::string port = stem.substr(0, 3);
    return (EqualsIgnoringCase(port, "COM") || EqualsIgnoringCase(port, "LPT")) &&
           PortDigit(stem.substr(3));
}

const char* NameProblemText(NameProblem p) {
    switch (p) {
    case NameProblem::None: return "installable";
    case NameProblem::Format:
        return "not a plain file name of 5 to 23 characters (no folders, no \\ / : * ? \" < > |)";
    case NameProblem::DeviceName: return "a Windows device name (CON, NUL, COM1, LPT1 ...)";
    case NameProblem::TrailingDotOrSpace: return "a name that ends with a dot or a blank (Windows drops them)";
    case NameProblem::SetupFile: return "the name of one of the setup's own files";
    }
    return "unknown";
}

// Checks in a fixed precedence: format first, then a trailing dot or blank, then device names and
// the setup's own names. The first failure found is the answer.
NameProblem InstallableNameProblem(const std::string& storedName) {
    if (!ValidStoredName(storedName)) return NameProblem::Format;
    const std::string installed = storedName.substr(4);
    char last = storedName.back();  // the installed name ends the same way
    if (last == '.' || last == ' ') return NameProblem::TrailingDotOrSpace;
    // Both forms are tested. "0001nul.txt" is refused for its installed part "nul.txt", and a
    // stored name equal to setup.exe is refused for its full form.
    for (const std::string& n : {storedName, installed}) {
        if (ReservedDeviceName(n)) return NameProblem::DeviceName;
        for (const char* own : {kSetupFileName, kUnzDllFileName, kArchiveFileName})
            if (EqualsIgnoringCase(n, own)) return NameProblem::SetupFile;
    }
    return NameProblem::None;
}

bool InstallableName(const std::string& storedName) {
    return InstallableNameProblem(storedName) == NameProblem::None;
}

// Copies at most what is left. At the end it returns 0, which ReadHeader and ReadEntries take as
// end of data.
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
    return "unknown";
}

// The signature is compared exactly as read; only the header bytes after it are unscrambled with
// key. On Ok the source stands just after the header.
ReadStatus ReadHeader(ByteSource& src, uint8_t key, ArchiveHeader& header) {
    uint8_t sig[kSignatureSize];
    if (src.Read(sig, sizeof sig) < sizeof sig) return ReadStatus::ShortSignature;
    if (!SignatureMatches(sig)) return ReadStatus::BadSignature;
    uint8_t hb[kHeaderSize];
    if (src.Read(hb, sizeof hb) < sizeof hb) return ReadStatus::ShortHeader;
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

// Reads each entry in turn: the digest length byte, that many digest characters, the scrambled
// record, then Size payload bytes, after which onEntry sees the entry. The single Entry e is
// reused, so its fields describe only the current entry.
ReadStatus ReadEntries(ByteSource& src, uint8_t key, const ArchiveHeader& header,
                       bool wantPayloads, const EntryFn& onEntry) {
    Entry e;
    std::vector<uint8_t> chunk(1 << 16);
    for (uint32_t i = 0; i < header.EntryCount; ++i) {
        e.Index = i;
        uint8_t n = 0;
        if (src.Read(&n, 1) < 1 || n < kMinDigestLength) return ReadStatus::BadDigestLength;
        e.Digest.assign(n, '\0');
        if (src.Read(&e.Digest[0], n) < n) return ReadStatus::ShortDigest;
        uint8_t rb[kRecordSize];
        if (src.Read(rb, sizeof rb) < sizeof rb) return ReadStatus::ShortRecord;
        ScrambleBytes(rb, sizeof rb, key);
        e.Record = DecodeRecord(rb);
        // A record is refused when its name field holds no zero byte, its name fails
        // ValidStoredName, or its size is zero.
        if (!std::memchr(rb + 4, 0, 24) || !ValidStoredName(StoredNameText(e.Record)) || e.Record.Size == 0)
            return ReadStatus::BadRecord;
        e.Payload.clear();
        uint64_t left = e.Record.Size;
        // Payload bytes are read in 64 KiB pieces whether or not they are kept, so the source
        // always moves past the entry. A partial last piece is still appended before ShortPayload
        // is returned.
        while (left > 0) {
            size_t want = size_t(std::min<uint64_t>(left, chunk.size()));
            size_t got = src.Read(chunk.data(), want);
            if (wantPayloads) e.Payload.insert(e.Payload.end(), chunk.begin(), chunk.begin() + got);
            left -= got;
            if (got < want) return ReadStatus::ShortPayload;
        }
        // A false from onEntry ends the read at once with Stopped, and later entries stay unread.
        if (!onEntry(e)) return ReadStatus::Stopped;
    }
    uint8_t extra;
    // After the counted entries the source must be exhausted; even one more byte means
    // TrailingData.
    if (src.Read(&extra, 1) != 0) return ReadStatus::TrailingData;
    return ReadStatus::Ok;
}

} // namespace ilb
