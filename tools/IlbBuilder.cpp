/*
 * Builds an encrypted installer archive from a text manifest, and reads one back to list or verify
 * it. ParseManifest and LoadManifest turn manifest lines into a header (version, build date) and
 * entries (kind, source file, stored name). They reject names that the archive's Windows-1252
 * names cannot hold or that cannot be installed. BuildArchive checks every source first, then
 * writes the signature and the scrambled header, and for each entry a length-prefixed MD5 digest,
 * a scrambled record and a payload: the source deflated into a temporary file, wrapped as a
 * one-member zip and pass-phrase encrypted. The archive grows under a temporary name and is
 * renamed over the output only at the end. ListArchive and VerifyArchive share Walk, which streams
 * the archive and, when verifying, decrypts, unzips and hashes each payload against its recorded
 * digest.
 */
#include "tools/IlbBuilder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <cryptopp/default.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/md5.h>

#include "format/PayloadCrypto.h"
#include "tools/ZipStream.h"

namespace fs = std::filesystem;

namespace ilb {
namespace {
// A manifest's stored name (UTF-8) as the archive stores it (Windows-1252),
// or false with the reason.
bool ArchiveName(const std::string& text, std::string& stored, std::string& error) {
    // StoredNameFromText leaves its reason in bad: either the text "invalid UTF-8" or the part the
    // code page cannot take, and the two get different messages.
    std::string bad;
    if (StoredNameFromText(text, stored, bad)) return true;
    error = "stored name \"" + text + "\" " +
            (bad == "invalid UTF-8" ? std::string("is not UTF-8 text")
                                    : "has \"" + bad + "\", which the archive's names cannot hold "
                                      "(they are Windows-1252: Western European letters only)");
    return false;
}
} // namespace

namespace {

// WriteArchive refuses a larger source before anything is written; the finished payload is checked
// once more against 0xffffffff, because compression and encryption can make it bigger.
constexpr uint64_t kMaxSourceSize = 1ull << 30;  // payload sizes are 32-bit

// Splits a line into fields: blanks/tabs separate, double quotes group.
bool SplitFields(const std::string& line, std::vector<std::string>& out, std::string& error) {
    // Cleared first because ParseManifest reuses one vector for every line.
    out.clear();
    size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) return true;
        std::string field;
        // A quoted field runs to the next quote, with no escapes, and "" gives an empty field;
        // text right after the closing quote starts a new field, so "b c"d yields "b c" and "d".
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                error = "unterminated quote";
                return false;
            }
            field = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            size_t end = line.find_first_of(" \t", i);
            if (end == std::string::npos) end = line.size();
            field = line.substr(i, end - i);
            i = end;
        }
        out.push_back(field);
    }
}

// At most 10 digits, so v cannot overflow 64 bits before the range check; signs, blanks and empty
// text fail, and leading zeros pass ("007" gives 7).
bool ParseNumber(const std::string& s, uint32_t max, uint32_t& value) {
    if (s.empty() || s.size() > 10) return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + uint64_t(c - '0');
    }
    if (v > max) return false;
    value = uint32_t(v);
    return true;
}

std::string Trim(const std::string& s) {
    // Stripping \r lets manifests with CRLF line ends parse; a line of blanks becomes empty.
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Reads a whole file into data; false when it cannot be opened or read to
// its end. Memory that cannot be had throws (never a silently short read).
// path is UTF-8 text (on Windows every name is opened by its full wide name).
bool ReadWholeFile(const std::string& path, std::string& data) {
    // Opened at its end so tellg gives the size; the buffer is then filled in one read.
    std::ifstream f(fs::u8path(path), std::ios::binary | std::ios::ate);
    if (!f) return false;
    std::streamoff size = f.tellg();
    if (size < 0 || !f.seekg(0)) return false;
    // Throws rather than returning false, so a size that cannot fit is never read short.
    if (uint64_t(size) > data.max_size()) throw std::length_error(path + " is too large to read");
    data.assign(size_t(size), '\0');
    return size == 0 || bool(f.read(&data[0], std::streamsize(size)));
}

class FileByteSource : public ByteSource {
public:
    explicit FileByteSource(std::istream& in) : in_(in) {}
    // Returns fewer than count bytes at end of file, then 0 from then on, which is how the reader
    // sees the end.
    size_t Read(void* buffer, size_t count) override {
        in_.read(static_cast<char*>(buffer), std::streamsize(count));
        return size_t(in_.gcount());
    }
private:
    std::istream& in_;
};

// The end of a Crypto++ chain: writes to a stream and counts the bytes;
// throws when a write fails.
class StreamSink : public CryptoPP::Bufferless<CryptoPP::Sink> {
public:
    explicit StreamSink(std::ostream& out) : out_(out) {}
    // Returning 0 tells Crypto++ every byte was taken; the running count is compared later with
    // the size the record announced.
    size_t Put2(const CryptoPP::byte* data, size_t length, int, bool) override {
        out_.write(reinterpret_cast<const char*>(data), std::streamsize(length));
        if (!out_) throw std::runtime_error("write failed (disk full?)");
        count_ += length;
        return 0;
    }
    uint64_t Count() const { return count_; }

private:
    std::ostream& out_;
    uint64_t count_ = 0;
};

// MD5 as 32 upper-case hex digits, fed piece by piece.
class Md5Stream {
public:
    void Update(const char* data, size_t n) {
        md5_.Update(reinterpret_cast<const CryptoPP::byte*>(data), n);
    }
    // Final also restarts the hash, so call Hex once per digest; the encoder's true flag gives
    // upper-case digits.
    std::string Hex() {
        CryptoPP::byte d[CryptoPP::Weak::MD5::DIGESTSIZE];
        md5_.Final(d);
        std::string hex;
        CryptoPP::StringSource(d, sizeof d, true,
                               new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex), true));
        return hex;
    }

private:
    CryptoPP::Weak::MD5 md5_;
};

// Bytes the pass-phrase encryptor makes of `plain` bytes: the 8-byte salt,
// then the 8-byte key check, the data and the 20-byte MAC, DES-EDE2 in CBC
// mode padded to whole 8-byte blocks (always at least one byte of padding).
uint64_t EncryptedSize(uint64_t plain) { return 8 + ((8 + plain + 20) / 8 + 1) * 8; }

// A file removed when this goes out of scope.
struct TempFile {
    std::string path;
    // An empty path means nothing is left to remove; WriteArchive clears it after deleting the
    // file itself.
    ~TempFile() {
        if (path.empty()) return;
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing if the file is already gone.
        fs::remove(fs::u8path(path), ec);
    }
};

// Kinds are parsed as 0-255, so values past the table are possible: kind 6 gives "demo1 + demo2",
// kind 12 gives "not installed".
std::string KindText(uint32_t kind) {
    static const char* const names[] = {
        "not installed", "application folder",   "application Data folder",
        "application data",   "application folder",   "documents folder",
        "demo1 + demo2",  "library folder", "presets zip", "demo5"};
    return kind <= 9 ? names[kind] : "not installed";
}

} // namespace

bool ParseManifest(const std::string& text, const std::string& baseDir, Manifest& m,
                   std::string& error) {
    // Reset first, so a second parse never keeps entries from an earlier manifest.
    m = Manifest();
    bool haveVersion = false, haveDate = false;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    std::vector<std::string> f;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = Trim(raw);
        // Comments are recognised only as whole lines starting with #, after trimming.
        if (line.empty() || line[0] == '#') continue;
        std::string where = "manifest line " + std::to_string(lineNo) + ": ";
        std::string ferr;
        if (!SplitFields(line, f, ferr)) {
            error = where + ferr;
            return false;
        }
        // f is never empty here: the trimmed line starts with a non-blank, so SplitFields either
        // fails or yields a first field.
        if (f[0] == "version") {
            if (haveVersion) { error = where + "second version line"; return false; }
            uint32_t part[3];
            std::string v = f.size() == 2 ? f[1] : "";
            size_t p1 = v.find('.'), p2 = p1 == std::string::npos ? p1 : v.find('.', p1 + 1);
            if (f.size() != 2 || p2 == std::string::npos ||
                !ParseNumber(v.substr(0, p1), 255, part[0]) ||
                !ParseNumber(v.substr(p1 + 1, p2 - p1 - 1), 255, part[1]) ||
                !ParseNumber(v.substr(p2 + 1), 255, part[2])) {
                error = where + "version must be three numbers 0-255 joined by dots, e.g. 2.1.0";
                return false;
            }
            m.Header.VersionMajor = uint8_t(part[0]);
            m.Header.VersionMinor = uint8_t(part[1]);
            m.Header.VersionBuild = uint8_t(part[2]);
            haveVersion = true;
        } else if (f[0] == "date") {
            if (haveDate) { error = where + "second date line"; return false; }
            // The date is taken from the raw line after the four letters of "date", not from the
            // fields, so blanks inside an unquoted date are kept; quotes are stripped only when
            // both ends have one.
            std::string date = Trim(line.substr(4));
            if (date.size() >= 2 && date.front() == '"' && date.back() == '"')
                date = date.substr(1, date.size() - 2);
            if (date.empty() || date.size() > kMaxBuildDate) {
                error = where + "build date must have 1 to 16 characters (has " +
                        std::to_string(date.size()) + ")";
                return false;
            }
            // Zero-filled first, so a shorter date is padded in the fixed-size header field.
            std::memset(m.Header.BuildDate, 0, sizeof m.Header.BuildDate);
            std::memcpy(m.Header.BuildDate, date.data(), date.size());
            haveDate = true;
        } else {
            ManifestEntry e;
            e.Line = lineNo;
            // Any line whose first word is not version or date is an entry, so a misspelled
            // keyword is reported as a wrong entry line.
            if (f.size() != 3) {
                error = where + "expected <kind> <source file> <stored name>, or version/date";
                return false;
            }
            if (!ParseNumber(f[0], 255, e.Kind)) {
                error = where + "kind must be a number 0-255, not \"" + f[0] + "\"";
                return false;
            }
            try {
                fs::path src = fs::u8path(f[1]);
                // A relative source is taken from the manifest's folder; with no base folder it
                // stays relative to the current directory.
                if (src.is_relative() && !baseDir.empty()) src = fs::u8path(baseDir) / src;
                e.Source = src.u8string();
            } catch (const std::exception& x) {
                // on Windows a path must be UTF-8 text to become a wide name
                error = where + "source path \"" + f[1] + "\" cannot be used (is the manifest UTF-8?): " +
                        x.what();
                return false;
            }
            e.StoredName = f[2];
            std::string stored;
            if (!ArchiveName(e.StoredName, stored, error)) {
                error = where + error;
                return false;
            }
            // Length is counted on the converted Windows-1252 bytes, so a non-ASCII letter counts
            // as one character, not as its UTF-8 bytes.
            if (stored.size() < kMinStoredName || stored.size() > kMaxStoredName) {
                error = where + "stored name \"" + e.StoredName +
                        "\" must have 5 to 23 characters (has " +
                        std::to_string(stored.size()) + ")";
                return false;
            }
            if (!ValidStoredName(stored)) {
                error = where + "stored name \"" + e.StoredName +
                        "\" must be a plain file name (no folders, no \\ / : * ? \" < > |)";
                return false;
            }
            NameProblem problem = InstallableNameProblem(stored);
            if (problem != NameProblem::None) {
                // The message gives the installed name as the stored text without its first four
                // characters.
                error = where + "stored name \"" + e.StoredName + "\" cannot be installed: " +
                        "it or its installed name \"" + e.StoredName.substr(4) + "\" is " +
                        NameProblemText(problem);
                return false;
            }
            m.Entries.push_back(e);
        }
    }
    if (!haveVersion) { error = "manifest has no version line"; return false; }
    if (!haveDate) { error = "manifest has no date line"; return false; }
    if (m.Entries.empty()) { error = "manifest lists no entries"; return false; }
    // The header's count always comes from the entries actually parsed.
    m.Header.EntryCount = uint32_t(m.Entries.size());
    return true;
}

bool LoadManifest(const std::string& path, Manifest& m, std::string& error) {
    std::string text;
    if (!ReadWholeFile(path, text)) {
        error = "cannot read manifest " + path;
        return false;
    }
    // A bare file name has an empty parent, which leaves relative sources resolved against the
    // current directory.
    fs::path base = fs::u8path(path).parent_path();
    return ParseManifest(text, base.u8string(), m, error);
}

namespace {
bool WriteArchive(const Manifest& m, const Secrets& s, const std::string& output,
                  const BuildProgress& progress, std::string& error, std::string& tmp,
                  const ZipStamp* stamp);
} // namespace

// Exceptions from WriteArchive (a failed write in StreamSink, a length_error, filesystem errors)
// become error text; tmp is set once the temporary file exists, so it can be removed here.
bool BuildArchive(const Manifest& m, const Secrets& s, const std::string& output,
                  const BuildProgress& progress, std::string& error, const ZipStamp* stamp) {
    std::string tmp;
    try {
        return WriteArchive(m, s, output, progress, error, tmp, stamp);
    } catch (const std::exception& x) {
        // out of memory, a name the system cannot take ...: nothing is left
        error = std::string("building the archive failed: ") + x.what();
    }
    if (!tmp.empty()) {
        std::error_code ec;
        fs::remove(fs::u8path(tmp), ec);
    }
    return false;
}

namespace {
// BuildArchive's work; tmp names the temporary file once there is one.
bool WriteArchive(const Manifest& m, const Secrets& s, const std::string& output,
                  const BuildProgress& progress, std::string& error, std::string& tmp,
                  const ZipStamp* stamp) {
    if (m.Entries.empty()) {
        error = "no entries";
        return false;
    }
    // Check every name and every source before writing anything.
    uint64_t total = 0;
    std::vector<uint64_t> sizes;
    std::vector<std::string> names;   // as stored (Windows-1252)
    for (const auto& e : m.Entries) {
        std::string stored;
        // Names are checked again here, so a Manifest filled in by other code gets the same checks
        // before anything is written.
        if (!ArchiveName(e.StoredName, stored, error)) return false;
        names.push_back(stored);
        NameProblem problem = InstallableNameProblem(stored);
        if (problem != NameProblem::None) {
            error = "stored name \"" + e.StoredName + "\" cannot be installed: " +
                    NameProblemText(problem);
            return false;
        }
        std::error_code ec;
        fs::path p = fs::u8path(e.Source);
        if (!fs::is_regular_file(p, ec)) {
            error = "manifest line " + std::to_string(e.Line) + ": source file " + e.Source +
                    " does not exist or is not a file";
            return false;
        }
        uint64_t size = fs::file_size(p, ec);
        // Opened only to prove the file can be read; is_regular_file alone does not show that.
        std::ifstream probe(p, std::ios::binary);
        if (ec || !probe) {
            error = "manifest line " + std::to_string(e.Line) + ": cannot read " + e.Source;
            return false;
        }
        if (size > kMaxSourceSize) {
            error = "manifest line " + std::to_string(e.Line) + ": " + e.Source +
                    " is larger than 1 GiB";
            return false;
        }
        sizes.push_back(size);
        // total is only the denominator for the progress callback.
        total += size;
    }

    std::random_device rd;
    // The temporary file sits beside the output, so the final rename stays within one folder.
    tmp = output + ".partial-" + std::to_string(rd() % 1000000);
    std::ofstream out(fs::u8path(tmp), std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write " + tmp + ": " + std::strerror(errno);
        return false;
    }
    // Closes and deletes the partial archive; used as "return fail(...)" on every error after the
    // file exists.
    auto fail = [&](const std::string& why) {
        error = why;
        out.close();
        std::error_code ec;
        fs::remove(fs::u8path(tmp), ec);
        return false;
    };

    ArchiveHeader h = m.Header;
    // EntryCount is recomputed here rather than trusted from the manifest header.
    h.EntryCount = uint32_t(m.Entries.size());
    uint8_t hb[kHeaderSize];
    EncodeHeader(h, hb);
    // The header is scrambled with the secret byte before it follows the plain signature.
    ScrambleBytes(hb, sizeof hb, s.ScrambleByte);
    out.write(reinterpret_cast<const char*>(kSignature), kSignatureSize);
    out.write(reinterpret_cast<const char*>(hb), sizeof hb);

    uint64_t done = 0;
    // On an early return its destructor deletes the leftover .deflated file.
    TempFile packed;  // the deflated data of the entry being packed
    for (size_t i = 0; i < m.Entries.size(); ++i) {
        const auto& e = m.Entries[i];
        if (progress) progress(done, total, i, e.StoredName);
        // first pass: digest, CRC and the deflated data into a file beside
        // the archive (the zip's headers need the sizes and the CRC first)
        std::ifstream in(fs::u8path(e.Source), std::ios::binary);
        if (!in) return fail("cannot read " + e.Source);
        packed.path = tmp + ".deflated";
        std::ofstream packedOut(fs::u8path(packed.path), std::ios::binary | std::ios::trunc);
        if (!packedOut) return fail("cannot write " + packed.path + ": " + std::strerror(errno));
        Md5Stream md5;
        PackedMember pm;
        std::string why;
        // A single read of the source feeds the deflater, the MD5 of the raw content and the
        // progress callback; n counts bytes of this entry, added to done.
        bool deflated = DeflateStream(
            in, sizes[i], packedOut, pm, [&](const char* d, size_t n) { md5.Update(d, n); },
            [&](uint64_t n) {
                if (progress) progress(done + n, total, i, e.StoredName);
            },
            why);
        packedOut.close();
        // The message tells a failed deflate apart from a failed write of the temporary file.
        if (!deflated || packedOut.fail())
            return fail("zipping " + e.Source + " failed: " + (deflated ? "cannot write " + packed.path : why));
        in.close();
        std::string digest = md5.Hex();
        const std::string& stored = names[i];
        // The payload size must be known before the record is written. Example: for 100 bytes of
        // zip, EncryptedSize gives 8 + ((8+100+20)/8+1)*8 = 8 + 17*8 = 144, a full block of
        // padding because 128 is already a multiple of 8.
        uint64_t payloadSize = EncryptedSize(SingleZipSize(stored, pm, !s.ZipPassword.empty()));
        if (payloadSize > 0xffffffffu) return fail(e.Source + ": payload too large");

        EntryRecord r;
        r.Kind = e.Kind;
        std::memcpy(r.StoredName, stored.data(), stored.size());
        r.Size = uint32_t(payloadSize);
        uint8_t rb[kRecordSize];
        EncodeRecord(r, rb);
        ScrambleBytes(rb, sizeof rb, s.ScrambleByte);
        // Each entry starts with one byte holding the digest length (32 for hex MD5), then the
        // digest text, then the scrambled record, then the payload.
        char n = char(digest.size());
        out.write(&n, 1);
        out.write(digest.data(), std::streamsize(digest.size()));
        out.write(reinterpret_cast<const char*>(rb), sizeof rb);
        if (!out) return fail("writing " + tmp + " failed (disk full?)");

        // second pass: the zip around the deflated data, encrypted on its
        // way into the archive
        std::ifstream packedIn(fs::u8path(packed.path), std::ios::binary);
        if (!packedIn) return fail("cannot read " + packed.path);
        // Ownership of the sink passes to the encryptor, which deletes it; the raw pointer stays
        // usable only while the encryptor lives.
        StreamSink* sink = new StreamSink(out);
        CryptoPP::LegacyEncryptorWithMAC encryptor(s.Passphrase.c_str(), sink);
        bool zipped = WriteSingleZip(
            stored, pm, packedIn, s.ZipPassword, stamp ? *stamp : NewZipStamp(),
            [&](const char* d, size_t len) {
                encryptor.Put(reinterpret_cast<const CryptoPP::byte*>(d), len);
            },
            why);
        if (!zipped) return fail("zipping " + e.Source + " failed: " + why);
        // MessageEnd pushes out the padding and the MAC, so the byte count is complete only after
        // it.
        encryptor.MessageEnd();
        if (!out) return fail("writing " + tmp + " failed (disk full?)");
        // The record with the announced size is already written, so any difference would make the
        // archive unreadable.
        if (sink->Count() != payloadSize)
            return fail(e.Source + ": the payload came out at " + std::to_string(sink->Count()) +
                        " bytes, not the " + std::to_string(payloadSize) + " announced");
        packedIn.close();
        std::error_code rmError;
        fs::remove(fs::u8path(packed.path), rmError);
        // Cleared so the destructor does not delete the path again; the next entry sets it anew.
        packed.path.clear();
        done += sizes[i];
        if (progress) progress(done, total, i, e.StoredName);
    }
    out.flush();
    if (!out) return fail("writing " + tmp + " failed (disk full?)");
    out.close();
    if (out.fail()) return fail("closing " + tmp + " failed");

    std::error_code ec;
    // The archive appears under the output name only after every entry and the close have
    // succeeded.
    fs::rename(fs::u8path(tmp), fs::u8path(output), ec);
    if (ec) {
        // some platforms do not replace an existing file on rename
        std::error_code ec2;
        fs::remove(fs::u8path(output), ec2);
        fs::rename(fs::u8path(tmp), fs::u8path(output), ec);
    }
    if (ec) {
        std::error_code ec2;
        // On a failed rename the partial file is deleted as well.
        fs::remove(fs::u8path(tmp), ec2);
        error = "cannot create " + output + ": " + ec.message();
        return false;
    }
    // Empty tmp tells BuildArchive that no temporary file is left.
    tmp.clear();
    return true;
}
} // namespace

namespace {
// The zip component finds a payload's member by its stored name or by the
// last part of its path, letters compared without their case (the C
// library's _stricmp: ASCII letters only).
bool SameMemberName(const std::string& member, const std::string& stored) {
    // Example: member "dir/ABCDE.txt" matches stored "abcde.txt" by its last part; bytes of 128
    // and above must match exactly.
    size_t slash = member.find_last_of("/\\");
    auto same = [&](const std::string& a) {
        if (a.size() != stored.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            unsigned char x = a[i], y = stored[i];
            if (x >= 'A' && x <= 'Z') x = x - 'A' + 'a';
            if (y >= 'A' && y <= 'Z') y = y - 'A' + 'a';
            if (x != y) return false;
        }
        return true;
    };
    return same(member) || (slash != std::string::npos && same(member.substr(slash + 1)));
}

VerifyReport Walk(const std::string& path, const Secrets& s, bool verify) {
    VerifyReport rep;
    std::ifstream in(fs::u8path(path), std::ios::binary);
    if (!in) {
        rep.Status = ReadStatus::Missing;
        rep.Lines.push_back("cannot open " + path);
        return rep;
    }
    FileByteSource src(in);
    // Remembers whether the latest entry was counted good, so the count can be undone when that
    // entry turns out to be cut short.
    bool lastGood = false;
    // The callback runs once per entry, with a stream over just that entry's payload; it returns
    // true to go on to the next entry.
    rep.Status = ReadArchiveStreamed(src, s.ScrambleByte, rep.Header, [&](const Entry& e,
                                                                          ByteSource& payload) {
        ++rep.Entries;
        lastGood = false;
        std::string stored = StoredNameText(e.Record);
        std::ostringstream line;
        line << "#" << e.Index << "  kind " << e.Record.Kind << " (" << KindText(e.Record.Kind)
             << ")  " << StoredNameAsText(stored) << " -> " << StoredNameAsText(TargetName(e.Record))
             << "  payload "
             << e.Record.Size << " bytes  MD5 " << e.Digest;
        // the reader takes such names; the setup must not install them
        NameProblem problem = InstallableNameProblem(stored);
        // Listing only notes a bad name; the entry still counts as good.
        if (!verify) {
            if (problem != NameProblem::None)
                line << "  (cannot be installed: " << NameProblemText(problem) << ")";
            lastGood = true;
        } else if (problem != NameProblem::None) {
            line << "  FAILED: the name cannot be installed: " << NameProblemText(problem);
        } else {
            // payload -> decryptor -> zip reader -> digest, piece by piece
            Md5Stream md5;
            SingleZipReader zip(s.ZipPassword, [&](const char* d, size_t n) { md5.Update(d, n); });
            PayloadDecryptor decryptor(s.Passphrase, [&](const uint8_t* d, size_t n) {
                zip.Put(reinterpret_cast<const char*>(d), n);
                return true;
            });
            std::vector<char> chunk(1 << 16);
            size_t got;
            // The loop stops at the first Put that fails, and Finish then checks the MAC at the
            // end.
            bool decrypted = true;   // false: wrong pass phrase or MAC
            while (decrypted && (got = payload.Read(chunk.data(), chunk.size())) > 0)
                decrypted = decryptor.Put(chunk.data(), got);
            decrypted = decrypted && decryptor.Finish();
            std::string member, why;
            uint64_t size = 0;
            if (!decrypted) {
                line << "  FAILED: payload does not decrypt (pass phrase or MAC)";
            } else if (!zip.Finish(member, size, why)) {
                line << "  FAILED: " << why;
            } else if (!SameMemberName(member, stored)) {
                line << "  FAILED: zip member is named " << StoredNameAsText(member);
            } else if (!DigestEquals(md5.Hex(), e.Digest)) {
                line << "  FAILED: MD5 of the content differs";
            } else {
                line << "  OK (" << size << " bytes)";
                lastGood = true;
            }
        }
        if (lastGood) ++rep.Good;
        rep.Lines.push_back(line.str());
        return true;
    });
    // The callback already ran for the cut-short entry, so its count, good mark and line are taken
    // back; Entries > 0 guards the pop_back.
    if (rep.Status == ReadStatus::ShortPayload && rep.Entries > 0) {
        // the entry whose payload was cut short is no entry of the archive
        --rep.Entries;
        if (lastGood) --rep.Good;
        rep.Lines.pop_back();
    }
    return rep;
}
} // namespace

// Lists names, kinds, sizes and digests without decrypting any payload.
VerifyReport ListArchive(const std::string& path, const Secrets& s) { return Walk(path, s, false); }
// Decrypts, unzips and hashes every payload with a name that can be installed.
VerifyReport VerifyArchive(const std::string& path, const Secrets& s) { return Walk(path, s, true); }

} // namespace ilb
