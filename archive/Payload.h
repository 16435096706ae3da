// The payload operations of the copy step, on the files staged beside
// setup.exe: decrypt the staged payload S into S + ".w", take the one
// member out of that zip (as S again), check its MD5 digest, and move a
// file into place. Each answers true or false; none touches a window.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ilb {
class PayloadDecryptor;  // format/PayloadCrypto.h
}

namespace archive {

class TZipBuilder;

// Decrypts the file path into path + ".w" (created or replaced) with the
// archive pass phrase. False when the file cannot be read, the target
// cannot be written, the pass phrase does not match or the MAC check
// fails; no ".w" file is left then.
bool DecryptPayload(const std::string& path);

// The streaming form of DecryptPayload: decrypts one payload fed in pieces
// with the archive pass phrase, handing the decrypted zip to `write`. Needs
// no window and no file of its own, so it may run on any thread.
// `split` shares the decryption out (ilb::PayloadDecryptor).
std::unique_ptr<ilb::PayloadDecryptor> NewPayloadDecryptor(
    std::function<bool(const uint8_t* data, size_t size)> write,
    std::function<void(size_t count, const std::function<void(size_t)>& work)> split);

// With zip (its password, base folder and options already set): reads the
// zip path + ".w", which must hold exactly one member, and extracts
// memberName; on success deletes path + ".w". False when the member count
// is not 1 or nothing was extracted (path + ".w" then stays). An exception
// of one of the component's event handlers comes through.
bool UnzipSingle(TZipBuilder& zip, const std::string& path, const std::string& memberName);

// UnzipSingle's work without a window, for a thread of its own: a zip
// component of its own (no message boxes, no window messages) takes the
// one member out of a decrypted payload zip into a folder. Anything not as
// UnzipSingle expects it (not exactly one member, not extracted, no
// UnzDll.dll) gives an empty path and leaves the zip where it is, so the
// caller can fall back on UnzipSingle, which reports it as designed.
class TMemberExtractor {
public:
    explicit TMemberExtractor(const std::string& password);
    ~TMemberExtractor();
    TMemberExtractor(const TMemberExtractor&) = delete;
    TMemberExtractor& operator=(const TMemberExtractor&) = delete;

    // folder ends with a backslash; the member keeps its own name there
    std::string Extract(const std::string& zipPath, const std::string& memberName,
                        const std::string& folder);
    // The same from a zip in memory into the new file target; false (and no
    // target) when anything is not as expected.
    bool ExtractFromMemory(const void* zip, uint64_t size, const std::string& memberName,
                           const std::string& target);

    // The same member into memory when it is at most maxSize bytes: its
    // bytes and its date (MS-DOS form); false when anything is not as
    // expected or the member is larger.
    bool ExtractToMemory(const void* zip, uint64_t size, const std::string& memberName,
                         uint64_t maxSize, std::vector<uint8_t>& out, uint32_t& dosDate);

private:
    std::unique_ptr<TZipBuilder> zip_;
};

// True when the MD5 digest of the file's content equals digest (hex, letter
// case ignored); false also when the file cannot be read.
bool CheckDigest(const std::string& path, const std::string& digest);

// Copies source over target (replaced), then deletes source. False when the
// copy fails (source stays) or source cannot be deleted.
bool MoveByCopy(const std::string& source, const std::string& target);

} // namespace archive
