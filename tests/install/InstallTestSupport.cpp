/*
 * Builds the inputs the install job's tests need: encrypted payload zips, complete installation
 * archives assembled field by field, install roots below a test folder, recursive folder listings,
 * and a copy-step host that records what it hears while passing payload work on to TZipPayloadOps.
 * One set of build secrets is computed once and shared by every helper, so archives, payloads and
 * the copy request all agree on the scramble byte, zip password and pass phrase. Zips are made
 * through a temporary file because MakeZip writes to disk, and their bytes are read back into
 * memory.
 */
#include "InstallTestSupport.h"

#include <cstring>
#include <functional>

#include "../archive/ArchiveTestUtil.h"
#include "format/IlbFormat.h"
#include "format/PayloadCrypto.h"
#include "archive/ZipBuilder.h"
#include "tools/IlbBuilder.h"
#include "tests/support/MemZip.h"

using namespace archive;

namespace insttest {

namespace {
// A function-local static, so BuildSecrets runs only on first use, and the same secrets back
// ArchiveBytes, PayloadOf and RequestFor.
const ilb::Secrets& S() {
    static const ilb::Secrets s = ilb::BuildSecrets();
    return s;
}
// With a unique number of 0, GetTempFileNameA creates an empty file to reserve a unique name in
// the temp folder and returns that name.
std::string TempZipPath() {
    char tmp[MAX_PATH], name[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    GetTempFileNameA(tmp, "zip", 0, name);
    return name;
}
std::string ZipOf(const std::vector<std::pair<std::string, std::string>>& members,
                  const std::string& password) {
    std::string path = TempZipPath();
    // The reserved empty file is deleted first so that MakeZip writes a fresh zip at that path; it
    // is deleted again once its bytes are in memory, so no file is left behind.
    DeleteFileA(path.c_str());
    testutil::MakeZip(path, members, password);
    std::string bytes = testutil::ReadFile(path);
    DeleteFileA(path.c_str());
    return bytes;
}
} // namespace

std::string PlainZip(const std::vector<std::pair<std::string, std::string>>& members) {
    return ZipOf(members, "");
}

// The two layers an entry payload has: a zip under the build's zip password, and then the whole
// zip encrypted with the pass phrase.
std::string PayloadOf(const std::vector<std::pair<std::string, std::string>>& members) {
    return ilb::EncryptBytes(ZipOf(members, S().ZipPassword), S().Passphrase);
}

// The single-member form builds its zip in memory through ZipSingle, with no temporary file.
std::string PayloadOf(const std::string& name, const std::string& content) {
    std::string zip;
    ilb::ZipSingle(name, content, S().ZipPassword, zip);
    return ilb::EncryptBytes(zip, S().Passphrase);
}

// Bytes are written in the order the reader expects: the signature, the scrambled header, then for
// each entry a digest length byte, the digest, the scrambled record and the payload, and finally
// spec.tail. Each override that is negative or empty falls back to what a sound archive would
// hold, so a test can damage one field alone.
std::string ArchiveBytes(const ArchiveSpec& spec) {
    std::string out(reinterpret_cast<const char*>(ilb::kSignature), ilb::kSignatureSize);
    ilb::ArchiveHeader h;
    h.VersionMajor = spec.major, h.VersionMinor = spec.minor, h.VersionBuild = spec.build;
    std::strcpy(h.BuildDate, "2026-12-13");
    // A negative entryCount means the real number of entries; any other value announces more or
    // fewer entries than are written.
    h.EntryCount = spec.entryCount >= 0 ? uint32_t(spec.entryCount) : uint32_t(spec.entries.size());
    uint8_t hb[ilb::kHeaderSize];
    ilb::EncodeHeader(h, hb);
    ilb::ScrambleBytes(hb, sizeof hb, S().ScrambleByte);
    out.append(reinterpret_cast<char*>(hb), sizeof hb);
    for (const TestEntry& e : spec.entries) {
        std::string digest = e.digest.empty() ? ilb::Md5Hex(e.content.data(), e.content.size())
                                              : e.digest;
        std::string payload = e.payload.empty() ? PayloadOf(e.name, e.content) : e.payload;
        // The length byte comes before the digest, and overriding it lets a test make the length
        // disagree with the digest that follows.
        out += char(e.lengthByte >= 0 ? e.lengthByte : int(digest.size()));
        out += digest;
        ilb::EntryRecord r;
        r.Kind = e.kind;
        // At most sizeof StoredName - 1 bytes are copied, so a longer name is cut short.
        std::strncpy(r.StoredName, e.name.c_str(), sizeof r.StoredName - 1);
        r.Size = e.size >= 0 ? uint32_t(e.size) : uint32_t(payload.size());
        uint8_t rb[ilb::kRecordSize];
        ilb::EncodeRecord(r, rb);
        ilb::ScrambleBytes(rb, sizeof rb, S().ScrambleByte);
        out.append(reinterpret_cast<char*>(rb), sizeof rb);
        out += payload;
    }
    return out + spec.tail;
}

// base must end with a separator, because the folder names are appended to it directly.
install::TInstallDirs DirsBelow(const std::string& base) {
    install::TSpecialRoots roots;
    roots.ProgramFiles = base + "Program Files";
    roots.CommonDocuments = base + "Documents";
    roots.CommonAppData = base + "ProgramData";
    return install::ComputeInstallDirs(roots);
}

// The search pattern is dir + "*", so dir must end with a backslash. A missing folder gives an
// empty set. Names found below a subfolder get its name as a prefix: a file f in sub gives "sub\"
// and "sub\f".
std::set<std::string> ListTree(const std::string& dir) {
    std::set<std::string> out;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        std::string n = fd.cFileName;
        if (n == "." || n == "..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.insert(n + "\\");
            for (const std::string& sub : ListTree(dir + n + "\\")) out.insert(n + "\\" + sub);
        } else {
            out.insert(n);
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return out;
}

void TestHost::HeaderRead(const ilb::ArchiveHeader& header) { entryCount = header.EntryCount; }


void TestHost::EntryStarted(uint32_t index, uint32_t count, const std::string& targetName) {
    started.push_back(std::to_string(index) + "/" + std::to_string(count) + " " + targetName);
    // The line is recorded before the hook runs, so an entry whose hook throws still appears in
    // started.
    if (onEntryStarted) onEntryStarted(index);
}

void TestHost::PrepareUnzip(const std::string& dir, const std::string& password) {
    stageDir = dir;
    TZipPayloadOps::PrepareUnzip(dir, password);
}

bool TestHost::CheckComputedDigest(const std::string& md5, const std::string& digest) {
    ++memoryChecks;
    // memoryChecks counts every call, and when refuseComputed is set the base check is not called
    // at all.
    return !refuseComputed && TZipPayloadOps::CheckComputedDigest(md5, digest);
}

bool TestHost::CheckDigest(const std::string& staged, const std::string& digest) {
    ++fileChecks;
    // The hook runs before the base check reads the staged file, so a test can act on that file at
    // that moment.
    if (duringCheck) duringCheck(staged);
    return TZipPayloadOps::CheckDigest(staged, digest);
}

// Members are unzipped into AppDir\presets, and existing files are overwritten. A zip with no
// members gives false and leaves the zip file in place; otherwise the zip file is deleted after
// extraction.
bool TestHost::ExtractPresets(const std::string& zipPath) {
    TZipBuilder zip;
    zip.Unattended = true;
    zip.ExtrBaseDir = dirs_.AppDir + "presets";
    zip.ExtrOptions |= ExtrOverWrite;
    zip.SetZipFileName(zipPath);
    if (zip.Count() == 0) return false;
    zip.Extract();
    DeleteFileA(zipPath.c_str());
    return true;
}

// The archive is always taken from setupDir + "qptinst.ilb", so setupDir must end with a
// separator.
install::TCopyRequest RequestFor(const std::string& setupDir, const install::TInstallDirs& dirs,
                                 bool update) {
    install::TCopyRequest rq;
    rq.archivePath = setupDir + "qptinst.ilb";
    rq.setupDir = setupDir;
    rq.scrambleKey = S().ScrambleByte;
    rq.zipPassword = S().ZipPassword;
    rq.update = update;
    rq.dirs = dirs;
    return rq;
}

} // namespace insttest
