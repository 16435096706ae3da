// A disk that fills up during the copy, for real: with_small_disk.sh puts
// drive S: and the documents install root on small tmpfs mounts. Writing a
// decrypted payload or unzipping it in a setup folder on S: fails part-way
// (codes 12, 13), or placing a file into the documents root does (code 15).
// (The encrypted payload is not staged. A payload and its member of up to
// 8 MB each stay in memory and need no room in the setup folder at all, so
// the failing entries here are larger: a payload decrypted into a scratch
// file, or a small zip whose member is extracted into one.) Either way the box shows the
// code, the run's log names the file and the system error, the files placed
// before stay whole, and nothing that was there before is lost: not the
// setup folder's own files, not a file that the failing copy would have
// replaced, not the user's files beside it; a failing file that is new
// leaves no partial file.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "../archive/ArchiveTestUtil.h"
#include "../install/InstallTestSupport.h"
#include "InstallE2eSupport.h"
#include "SetupDriver.h"

using namespace e2e;
using namespace e2e::inst;

namespace {

uint64_t FreeBytes(const std::string& folder) {
    ULARGE_INTEGER avail = {};
    EXPECT_TRUE(GetDiskFreeSpaceExA(folder.c_str(), &avail, nullptr, nullptr)) << folder;
    return avail.QuadPart;
}

struct FullCase {
    const char* name;
    int code;
    bool setupOnSmallDrive;   // else the documents root is the small one
    uint32_t kind;            // of the three entries
    // the second entry's size from the free space on the small disk
    uint64_t (*bigSize)(uint64_t freeBytes);
    bool compressible;        // its content zips to almost nothing
    const char* logSays;      // what the log says of the failing file
    bool bigThere = true;     // a file of the user's lies under the failing one's name
};
void PrintTo(const FullCase& c, std::ostream* os) { *os << c.name; }

class DiskFull : public ::testing::TestWithParam<FullCase> {};

TEST_P(DiskFull, StopsWithItsCodeAndLosesNothing) {
    const FullCase& c = GetParam();
    Roots r;
    ASSERT_NE(GetDriveTypeA("S:\\"), DWORD(DRIVE_NO_ROOT_DIR)) << "run through with_small_disk.sh";
    const std::string prefix = "000" + std::to_string(c.kind);
    // where the entries go
    const std::string target = c.kind == 7 ? r.docs + "Library\\" : r.app;
    const std::string ext = c.kind == 7 ? ".qlib" : ".dat";

    // the setup folder; what it holds before the archive comes
    std::string setupDir;
    if (c.setupOnSmallDrive) {
        setupDir = "S:\\setup\\";
        ASSERT_TRUE(MakeDirs(setupDir));
        std::string error;
        ASSERT_TRUE(CopyInto({Dist() + "setup.exe", Dist() + "UnzDll.dll"}, setupDir, &error)) << error;
    }
    // the user's things where the entries go, one under the name of the
    // entry whose copy fails
    const std::string mine = target + "mine.txt", old = target + "big" + ext;
    ASSERT_TRUE(MakeDirs(target));
    testutil::WriteFile(mine, "the user's own file");
    if (c.bigThere) testutil::WriteFile(old, "the big file as it was");

    // the second entry does not fit: staged next to an archive that holds
    // it, or placed into what is left of the documents root
    uint64_t free = FreeBytes(c.setupOnSmallDrive ? setupDir : r.docs);
    ASSERT_GT(free, 300000u);
    size_t big = size_t(c.bigSize(free));
    insttest::ArchiveSpec spec;
    for (const char* n : {"first", "big", "third"}) {
        insttest::TestEntry e;
        e.kind = c.kind;
        e.name = prefix + n + ext;
        e.content = std::string(n) != "big" ? std::string(n) + " file"
                    : c.compressible        ? std::string(big, 'z')
                                            : testutil::Noise(big, 112);
        spec.entries.push_back(e);
    }
    testutil::TempDir tmp;
    const std::string archive = tmp / "qptinst.ilb";
    const std::string bytes = insttest::ArchiveBytes(spec);
    testutil::WriteFile(archive, bytes);

    std::unique_ptr<SetupRun> run;
    if (c.setupOnSmallDrive) {
        std::string error;
        ASSERT_TRUE(CopyInto({archive}, setupDir, &error)) << error;
        run.reset(new SetupRun(setupDir + "setup.exe", SetupRun::InPlace{}));
    } else {
        run.reset(new SetupRun(Dist() + "setup.exe", {Dist() + "UnzDll.dll", archive}));
        setupDir = run->Folder();
    }
    WalkTo(*run, "Install");
    InstallStopsWith(*run, c.code);

    // the cause, with the file and the system's error
    const std::string failed = c.setupOnSmallDrive ? setupDir + prefix + "big" + ext : old;
    std::string log = RunLogText();
    EXPECT_NE(log.find("Critical Error :" + std::to_string(c.code)), std::string::npos) << log;
    EXPECT_NE(log.find(failed + c.logSays), std::string::npos) << log;
    EXPECT_NE(log.find("error 112"), std::string::npos) << log;   // ERROR_DISK_FULL

    // placed before the fault and whole; nothing after it
    EXPECT_EQ(testutil::ReadFile(target + "first" + ext), "first file");
    EXPECT_FALSE(testutil::Exists(target + "third" + ext));
    // nothing lost, nothing half-written left behind
    EXPECT_EQ(testutil::ReadFile(mine), "the user's own file");
    if (c.bigThere) {
        EXPECT_EQ(testutil::ReadFile(old), "the big file as it was");
    }
    std::set<std::string> there{"mine.txt", "first" + ext};
    if (c.bigThere) there.insert("big" + ext);
    if (c.kind == 1) there.insert({"Data\\", "presets\\"});   // the tree's folders
    EXPECT_EQ(insttest::ListTree(target), there);
    EXPECT_EQ(insttest::ListTree(setupDir),
              (std::set<std::string>{"setup.exe", "UnzDll.dll", "qptinst.ilb"}));
    EXPECT_TRUE(testutil::ReadFile(setupDir + "qptinst.ilb") == bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DiskFull,
    ::testing::Values(
        // the payload beside an archive that holds it: 2/3 + 2/3 of the room,
        // neither its member nor its decrypted zip fits
        FullCase{"SetupFolderFillsWhileStaging12", 12, true, 1,
                 [](uint64_t f) { return f * 2 / 3; }, false, ": cannot write: "},
        // a small zip whose member is larger than the room
        FullCase{"SetupFolderFillsWhileUnzipping13", 13, true, 1,
                 [](uint64_t f) { return f + 256 * 1024; }, true,
                 ".w: not exactly one member extracted ("},
        FullCase{"DocumentsFillWhilePlacing15", 15, false, 7,
                 [](uint64_t f) { return f + 256 * 1024; }, false, ": error 112"},
        // the same where the failing file is new: its partial file goes again
        FullCase{"DocumentsFillWhilePlacingANewFile15", 15, false, 7,
                 [](uint64_t f) { return f + 256 * 1024; }, false, ": error 112", false}),
    [](const ::testing::TestParamInfo<FullCase>& i) { return std::string(i.param.name); });

} // namespace
