// The archive builder's work: reading a manifest, writing an installation
// archive "qptinst.ilb", listing one and verifying one. Plain C++ (no
// Windows headers); the command-line program ilbtool and the tests use it.
//
// Manifest: a text file, one item per line; blank lines and lines starting
// with '#' are ignored. Fields are separated by blanks or tabs; a field
// holding blanks is written in double quotes.
//   version <major>.<minor>.<build>     each 0..255, exactly once
//   date <text>                         build date, at most 16 characters,
//                                       rest of the line, exactly once
//   <kind> <source file> <stored name>  one line per entry, in archive order
// kind is 0..255 (1..9 are installed, others are skipped by the setup);
// the source file is relative to the manifest's folder unless absolute; the
// stored name has 5..23 characters without folder, and its first four
// characters are dropped on installation ("0001readme.txt" installs
// "readme.txt"); both names must be installable (ilb::InstallableName: no
// device name, no trailing dot or blank, none of the setup's own files).
// Paths are UTF-8 text.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "format/IlbFormat.h"

namespace ilb {

// The secrets both sides are built with (build settings).
struct Secrets {
    std::string Passphrase;   // payload pass phrase
    std::string ZipPassword;  // zip password of the payload zips
    uint8_t ScrambleByte = 0;
};
Secrets BuildSecrets();  // the values this program was built with

struct ManifestEntry {
    uint32_t Kind = 0;
    std::string Source;      // as resolved against the manifest's folder
    std::string StoredName;  // UTF-8 text; stored as Windows-1252 (format/IlbFormat.h)
    int Line = 0;
};

struct Manifest {
    ArchiveHeader Header;    // EntryCount is filled by the builder
    std::vector<ManifestEntry> Entries;
};

// Parses manifest text; `baseDir` resolves relative source paths. False with
// a message naming the line on any error.
bool ParseManifest(const std::string& text, const std::string& baseDir, Manifest& m,
                   std::string& error);
bool LoadManifest(const std::string& path, Manifest& m, std::string& error);

// Progress while packing: bytes of sources done, of all sources, and the
// entry being packed.
using BuildProgress =
    std::function<void(uint64_t done, uint64_t total, size_t entry, const std::string& name)>;

struct ZipStamp;

// Writes the archive to `output`: every stored name and every source is
// checked first (installable; exists, readable), then the archive is
// written to a temporary file beside `output` that replaces `output` only
// when complete. On failure nothing is left (an existing `output` stays as
// it was) and `error` says why; this holds also when memory runs out.
// Files are streamed, never held whole: each source is read twice (digest,
// CRC and deflated data into a temporary file beside the archive, then the
// zip around that data, encrypted on its way into the archive), so memory
// stays the same whatever the sizes. Each payload zip takes its time and
// encryption header from `stamp` when given (reproducible archives for
// tests), else from the clock and the random source.
bool BuildArchive(const Manifest& m, const Secrets& s, const std::string& output,
                  const BuildProgress& progress, std::string& error,
                  const ZipStamp* stamp = nullptr);

struct VerifyReport {
    ArchiveHeader Header;
    ReadStatus Status = ReadStatus::Ok;
    std::vector<std::string> Lines;   // one per entry: what was found
    size_t Entries = 0, Good = 0;
    bool Ok() const { return Status == ReadStatus::Ok && Good == Entries; }
};

// Lists header and records (payloads skipped, so secrets other than the
// scramble byte are not needed).
VerifyReport ListArchive(const std::string& path, const Secrets& s);
// Also decrypts, unzips and checks every digest, and fails every entry
// whose stored name cannot be installed. Payloads are streamed through the
// decryptor, the zip reader and the digest, never held whole.
VerifyReport VerifyArchive(const std::string& path, const Secrets& s);

} // namespace ilb
