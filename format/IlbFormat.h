// Layout of the installation archive "qptinst.ilb". Plain C++: no Windows
// headers, shared by setup.exe, UnzDll.dll and the archive builder.
//
// The format folder (format/, namespace ilb) holds everything of the
// archive and its payload zips that needs no Windows: this layout and its
// reader, the stored-name rules (StoredNames.cpp), the payload cryptography
// (PayloadCrypto.h, BitslicedDes.h), the zips' traditional encryption
// (ZipCrypto.h) and their record fields (ZipRecords.h). It includes nothing
// of the project but product/. Its error contract: format/Errors.h.
//
// File order (integers little-endian):
//   offset 0    12 bytes  signature "QPT2INSTALL" + one zero byte, plain
//   offset 12   24 bytes  ArchiveHeader, scrambled
//   offset 36   EntryCount entries, back to back, nothing after the last one;
//               offsets within one entry:
//      0        1 byte   n, length of the digest text (10..255)
//      1        n bytes  digest text (hex MD5 of the installed file, either case)
//      1 + n    32 bytes EntryRecord, scrambled
//      33 + n   Size     payload (pass-phrase encrypted zip holding one member)
// Scrambling XORs every byte with one fixed byte; applying it twice
// restores the bytes.
//
// ArchiveHeader, 24 bytes once unscrambled:
//   0 VersionMajor (1)  1 VersionMinor (1)  2 VersionBuild (1)
//   3 BuildDate (17, zero-terminated, at most 16 characters)
//   20 EntryCount (4)
// EntryRecord, 32 bytes once unscrambled:
//   0 Kind (4)  4 StoredName (24, zero-terminated, 5..23 characters in
//               Windows-1252, one byte each: see "Stored names" below)
//   28 Size (4, payload length, above 0)
// The installed name is StoredName without its first four characters.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ilb {

constexpr size_t kSignatureSize = 12;
constexpr size_t kHeaderSize = 24;
constexpr size_t kRecordSize = 32;
constexpr size_t kMinDigestLength = 10;
constexpr size_t kMinStoredName = 5;
constexpr size_t kMaxStoredName = 23;
constexpr size_t kMaxBuildDate = 16;
// the signature as it lies in the file, terminating zero included
extern const uint8_t kSignature[kSignatureSize];

// The 24-byte archive header, as it lies in the file once unscrambled.
struct ArchiveHeader {
    uint8_t  VersionMajor = 0;
    uint8_t  VersionMinor = 0;
    uint8_t  VersionBuild = 0;
    char     BuildDate[17] = {};   // zero-terminated, at most 16 characters
    uint32_t EntryCount = 0;       // little-endian in the file
};

// The 32-byte entry record, once unscrambled.
struct EntryRecord {
    uint32_t Kind = 0;             // placement kind; 1..9 are installed
    char     StoredName[24] = {};  // zero-terminated, 5..23 characters
    uint32_t Size = 0;             // payload length in bytes
};

// XORs count bytes with key, in place.
void ScrambleBytes(void* buffer, size_t count, uint8_t key);

// The 12 bytes compared as a zero-terminated text with the signature.
bool SignatureMatches(const uint8_t* bytes12);

// Plain (unscrambled) bytes <-> fields. Decoding takes any bytes; the texts
// always end up zero-terminated.
ArchiveHeader DecodeHeader(const uint8_t* bytes24);
void EncodeHeader(const ArchiveHeader& h, uint8_t* bytes24);
EntryRecord DecodeRecord(const uint8_t* bytes32);
void EncodeRecord(const EntryRecord& r, uint8_t* bytes32);

// "2.10.15" for the bytes 2, 10, 15.
std::string VersionText(const ArchiveHeader& h);
// BuildDate as text (up to its terminator, at most 16 characters).
std::string BuildDateText(const ArchiveHeader& h);
// StoredName as text (up to its terminator, at most 23 characters).
std::string StoredNameText(const EntryRecord& r);
// StoredName without its first four characters: the installed file name.
std::string TargetName(const EntryRecord& r);
// Stored names are Windows-1252 bytes (code page 1252, the ANSI code page of
// the Western European Windows the product is sold for). setup.exe uses
// them as ANSI names as they are, so on such a system a name installs
// exactly as written. The builder takes names as UTF-8 text and converts
// them; a name with a character that code page 1252 has not is refused.
// ilbtool shows them as UTF-8 again.
//   StoredNameFromText: UTF-8 text -> the stored bytes; false with the
//     first character that cannot be stored (or "invalid UTF-8").
//   StoredNameAsText: stored bytes -> UTF-8 text (bytes 1252 leaves
//     undefined, 81 8D 8F 90 9D, show as U+FFFD).
bool StoredNameFromText(const std::string& utf8, std::string& bytes, std::string& offending);
std::string StoredNameAsText(const std::string& bytes);

// A stored name the format allows: 5..23 characters, no folder separators,
// no control characters, no drive colon, not made only of dots. The reader
// takes every such name, so archives made before the stricter rule below
// still read.
bool ValidStoredName(const std::string& name);

// A name that Windows takes for a device, whatever the folder: CON, PRN,
// AUX, NUL, CONIN$, CONOUT$, COM0-9 and LPT0-9, also with the superscript
// digits 1, 2 and 3 (as ANSI bytes or as UTF-8), also followed by an
// extension ("nul.txt", "COM1.tar.gz") or by blanks before it; any case.
bool ReservedDeviceName(const std::string& name);

// Why a stored name cannot be installed. The name is staged under its
// stored name beside setup.exe and installed under its installed name, so
// both must be file names that Windows keeps as they are.
enum class NameProblem {
    None,
    Format,              // not a stored name the format allows (above)
    DeviceName,          // stored or installed name is a device name
    TrailingDotOrSpace,  // Windows would drop the trailing dots or blanks
    SetupFile,           // stored or installed name is one of the setup's own files
};
const char* NameProblemText(NameProblem p);
NameProblem InstallableNameProblem(const std::string& storedName);
// True when an entry of that stored name can be staged and installed
// without touching anything but its own files. The builder and the
// verification refuse every other name; the copy step checks every record
// with it before it writes anything.
bool InstallableName(const std::string& storedName);

// Forward-only source of bytes (a file, a memory block ...). Returns how
// many bytes it delivered; fewer than asked means the end was reached.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual size_t Read(void* buffer, size_t count) = 0;
};

class MemorySource : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t Read(void* buffer, size_t count) override;
private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Where a walk over an archive stopped.
enum class ReadStatus {
    Ok,
    Missing,          // no archive file at that path
    ShortSignature,   // fewer than 12 signature bytes
    BadSignature,     // signature differs
    ShortHeader,      // fewer than 24 header bytes
    BadDigestLength,  // digest length byte missing or below 10
    ShortDigest,      // digest text shorter than announced
    ShortRecord,      // fewer than 32 record bytes
    BadRecord,        // stored name outside 5..23 characters, or size 0
    ShortPayload,     // archive ends inside a payload
    TrailingData,     // bytes after the last entry
    Stopped,          // the entry callback asked to stop
};
const char* ReadStatusText(ReadStatus s);

// Reads signature and header (unscrambled with key). Reads exactly 36 bytes
// at most.
ReadStatus ReadHeader(ByteSource& src, uint8_t key, ArchiveHeader& header);

struct Entry {
    uint32_t Index = 0;
    std::string Digest;
    EntryRecord Record;
    std::vector<uint8_t> Payload;  // filled only when payloads are wanted
};

using EntryFn = std::function<bool(const Entry&)>;

// Reads the header.EntryCount entries that follow the header, strictly
// forward, and then checks that nothing follows the last one. For each
// entry, onEntry gets it (with the payload when wantPayloads, else the
// payload is read and dropped); returning false stops the walk. Memory for
// a payload grows with the bytes actually present, never with the size a
// damaged record claims.
ReadStatus ReadEntries(ByteSource& src, uint8_t key, const ArchiveHeader& header,
                       bool wantPayloads, const EntryFn& onEntry);

// A whole archive: ReadHeader, then ReadEntries.
ReadStatus ReadArchive(ByteSource& src, uint8_t key, ArchiveHeader& header,
                       bool wantPayloads, const EntryFn& onEntry);

// The same walk with each payload handed over as a stream instead of a
// block in memory (Entry::Payload stays empty): `payload` delivers at most
// the record's Size bytes, straight from `src`. What onEntry leaves unread
// is skipped after it returns (returning false stops the walk at once).
// onEntry is called before the payload is read, so for an archive that ends
// inside a payload it sees fewer bytes than Size, and the walk then ends
// with ShortPayload.
using StreamedEntryFn = std::function<bool(const Entry&, ByteSource& payload)>;
ReadStatus ReadEntriesStreamed(ByteSource& src, uint8_t key, const ArchiveHeader& header,
                               const StreamedEntryFn& onEntry);
ReadStatus ReadArchiveStreamed(ByteSource& src, uint8_t key, ArchiveHeader& header,
                               const StreamedEntryFn& onEntry);

} // namespace ilb
