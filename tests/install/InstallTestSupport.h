// Helpers of the install job's tests: installation archives written byte by
// byte (good ones and damaged ones), a host for the copy step (its progress
// without the wizard, and the install job's own payload operations on a zip
// component of its own), and listings of folder trees.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "archive/ZipBuilder.h"
#include "install/CopyStep.h"
#include "install/Locations.h"

namespace insttest {

// One entry of a test archive. By default the payload is the content zipped
// as the single member `name` with the archive's zip password, then
// encrypted with its pass phrase, and the digest is the content's MD5.
struct TestEntry {
    uint32_t kind = 1;
    std::string name;          // stored name
    std::string content;
    std::string digest;        // empty: the content's MD5 (upper case)
    std::string payload;       // set: used as the payload as it is
    int lengthByte = -1;       // set: written as the digest length byte
    int64_t size = -1;         // set: written as the record's payload size
};

struct ArchiveSpec {
    uint8_t major = 2, minor = 1, build = 3;
    std::vector<TestEntry> entries;
    int64_t entryCount = -1;   // set: written instead of the number of entries (32 bits)
    std::string tail;          // raw bytes after the last entry
};

// The archive's bytes (the build's secrets).
std::string ArchiveBytes(const ArchiveSpec& spec);
// A payload: content zipped as the members given, with the zip password,
// then encrypted.
std::string PayloadOf(const std::vector<std::pair<std::string, std::string>>& members);
std::string PayloadOf(const std::string& name, const std::string& content);
// An unencrypted zip of the given members (a presets zip).
std::string PlainZip(const std::vector<std::pair<std::string, std::string>>& members);

// The install roots below a test folder, as ComputeInstallDirs makes them.
install::TInstallDirs DirsBelow(const std::string& base);

// Every file and folder below dir (relative; folders end with '\').
std::set<std::string> ListTree(const std::string& dir);

// A zip component that shows no boxes, for the payload operations below.
struct TestZip {
    TestZip() { zip.Unattended = true; }
    archive::TZipBuilder zip;
};

// The copy step's host without the wizard: its progress, and the install
// job's payload operations (install::TZipPayloadOps) on a zip component of
// its own. Records what it hears. Pass it as both, RunCopyStep(rq, h, h).
class TestHost : private TestZip,
                 public install::TCopyProgress,
                 public install::TZipPayloadOps {
public:
    explicit TestHost(const install::TInstallDirs& dirs) : TZipPayloadOps(zip), dirs_(dirs) {}
    void HeaderRead(const ilb::ArchiveHeader& header) override;
    void EntryStarted(uint32_t index, uint32_t count, const std::string& targetName) override;
    bool ExtractPresets(const std::string& zipPath) override;
    void PrepareUnzip(const std::string& stageDir, const std::string& password) override;
    bool CheckDigest(const std::string& staged, const std::string& digest) override;
    bool CheckComputedDigest(const std::string& md5, const std::string& digest) override;

    std::vector<std::string> started;   // "0/3 readme.txt" ...
    std::string stageDir;
    uint32_t entryCount = 0;
    // called inside CheckDigest, while the copy step holds the staged file
    std::function<void(const std::string& staged)> duringCheck;
    // the digest checks heard: of staged files and of members in memory
    int fileChecks = 0, memoryChecks = 0;
    // when set, CheckComputedDigest answers false (a digest the host refuses)
    bool refuseComputed = false;
    // called inside EntryStarted (may throw: an exception on the host's side)
    std::function<void(uint32_t index)> onEntryStarted;

private:
    install::TInstallDirs dirs_;
};

// A copy request for a setup folder holding qptinst.ilb.
install::TCopyRequest RequestFor(const std::string& setupDir, const install::TInstallDirs& dirs,
                                 bool update = false);

} // namespace insttest
