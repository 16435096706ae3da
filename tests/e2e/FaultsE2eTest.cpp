// A fault a user's machine can throw at the real setup.exe: a file at a
// destination that another process holds during an update. It ends with a
// clear message (the box with its code, the run's log with the file and the
// system's reason), nothing hangs, and the old file is not lost. (The full
// disk runs in DiskFullE2eTest.cpp through with_small_disk.sh, the many
// rounds in RoundsE2eTest.cpp; the damaged archives are stops of
// InstallE2eTest.cpp; the crashing component one of ConfigureE2eTest.cpp.)
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "../archive/ArchiveTestUtil.h"
#include "../install/InstallTestSupport.h"
#include "InstallE2eSupport.h"
#include "SetupDriver.h"

using namespace e2e;
using namespace e2e::inst;

namespace {

insttest::TestEntry Entry(const std::string& name, const std::string& content) {
    insttest::TestEntry e;
    e.kind = 1, e.name = name, e.content = content;
    return e;
}

// An archive of three kind-1 entries, the second of
// which is Norvex2.exe with new content.
const char* const kNewProgram = "MZ the new program";
std::string ThreeEntryArchive(const testutil::TempDir& tmp) {
    insttest::ArchiveSpec spec;
    spec.entries = {Entry("0001first.txt", "first"), Entry("0001Norvex2.exe", kNewProgram),
                    Entry("0001third.txt", "third")};
    std::string made = tmp / "qptinst.ilb";
    testutil::WriteFile(made, insttest::ArchiveBytes(spec));
    return made;
}

// An earlier installation as the wizard finds it: the uninstall entry with
// a version it may update.
void PlantEarlierInstallation(const Roots& r) {
    SetRegText("DisplayVersion", "2.1.1");
    SetRegText("InstallLocation", r.app);
}

// ---------------------------------------------------------------- a file in use

// How another process holds the installed Norvex2.exe during the update.
struct HoldCase {
    const char* name;
    // starts holding the file; the returned function lets it go
    std::function<std::function<void()>(const std::string& path)> hold;
};
void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class FileInUse : public ::testing::TestWithParam<HoldCase> {};

TEST_P(FileInUse, UpdateStopsWith15AndTheOldFileStaysWhole) {
    const HoldCase& c = GetParam();
    Roots r;
    testutil::TempDir tmp;
    std::string archive = ThreeEntryArchive(tmp);
    PlantEarlierInstallation(r);
    ASSERT_TRUE(MakeDirs(r.app));
    const std::string program = r.app + "Norvex2.exe";
    ASSERT_TRUE(CopyFileA(WinePath(E2E_SAMPLE_APP).c_str(), program.c_str(), FALSE));
    const std::string old = testutil::ReadFile(program);
    ASSERT_GT(old.size(), 1000u);

    std::function<void()> release = c.hold(program);
    {
        SetupRun run(Dist() + "setup.exe", {Dist() + "UnzDll.dll", archive});
        WalkTo(run, "Update");
        InstallStopsWith(run, 15);
        // the entry before the held one is placed, the one after is not
        EXPECT_EQ(testutil::ReadFile(r.app + "first.txt"), "first");
        EXPECT_FALSE(PathExists(r.app + "third.txt"));
        std::set<std::string> left = insttest::ListTree(run.Folder());
        EXPECT_EQ(left, (std::set<std::string>{"setup.exe", "UnzDll.dll", "qptinst.ilb"}))
            << "staged files left";
        std::string log = RunLogText();
        EXPECT_NE(log.find("Critical Error :15"), std::string::npos) << log;
        // the file and the system's reason (a sharing violation on Windows;
        // Wine refuses to replace an open file with "access denied")
        EXPECT_NE(log.find(program + ": error "), std::string::npos) << log;
    }
    release();
    EXPECT_TRUE(testutil::ReadFile(program) == old) << "the installed program was changed";
    EXPECT_EQ(RegText("DisplayVersion"), "2.1.1") << "the entry is written only after the copy";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FileInUse,
    ::testing::Values(
        // opened for reading by a program that allows others only to read
        HoldCase{"OpenWithoutShareWrite",
                 [](const std::string& path) -> std::function<void()> {
                     HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, 0, nullptr);
                     EXPECT_NE(h, INVALID_HANDLE_VALUE) << path;
                     return [h] {
                         if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
                     };
                 }},
        // the installed program itself still running
        HoldCase{"ProgramRunning",
                 [](const std::string& path) -> std::function<void()> {
                     auto p = std::make_shared<Process>();
                     EXPECT_TRUE(p->Start(path, "")) << p->Error();
                     EXPECT_NE(FindTopWindow(p->Pid(), "Corvana II (sample)", kWindowTimeoutMs), nullptr)
                         << "the program shows no window";
                     return [p] { p->Kill(); };
                 }}),
    [](const ::testing::TestParamInfo<HoldCase>& i) { return std::string(i.param.name); });

} // namespace
