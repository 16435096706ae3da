// The install through the real setup.exe, driven like a user from "Agree"
// to "Close": the files and folders it leaves (worked out from the sample's
// manifest and the files the archive was made of), the uninstall entry with its types, the links read back through
// the shell, an update over it, and the stops a user can meet, each with
// its box and nothing placed after it.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <minizip/unzip.h>

#include "../archive/ArchiveTestUtil.h"
#include "../install/InstallTestSupport.h"
#include "InstallE2eSupport.h"
#include "SetupDriver.h"
#include "format/IlbFormat.h"
#include "format/PayloadCrypto.h"
#include "install/Shortcuts.h"
#include "tools/IlbBuilder.h"
#include "tests/support/MemZip.h"

using namespace e2e;
using namespace e2e::inst;

namespace {

// ---------------------------------------------------------------- tests


TEST(InstallE2E, FreshInstallOfTheSampleThenAnUpdateOverIt) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Roots r;
    const std::string archive = Dist() + "qptinst.ilb";
    std::map<std::string, std::string> files = ExpectedFiles(r);
    ASSERT_GT(files.size(), 3u);
    AfterConfigurationStep(files, r);

    {   // the fresh install
        SetupRun run(Dist() + "setup.exe", {Dist() + "UnzDll.dll", archive});
        WalkTo(run, "Install");
        InstallToPg7(run);
        ExpectExactlyInstalled(r, files);
        EXPECT_TRUE(testutil::ReadFile(r.app + "setup.exe") == testutil::ReadFile(run.Exe()));
        // nothing staged is left beside setup.exe
        EXPECT_EQ(insttest::ListTree(run.Folder()),
                  (std::set<std::string>{"setup.exe", "UnzDll.dll", "qptinst.ilb"}));
        CloseWithZero(run);
    }

    // the uninstall entry, value by value with its type
    struct Value {
        const char* name;
        DWORD type;
        std::string data;
    };
    const std::string version = SampleVersion();
    ASSERT_FALSE(version.empty());
    for (const Value& v : std::vector<Value>{
             {"InstallLocation", REG_SZ, r.app},
             {"DisplayName", REG_SZ, "Corvana II"},
             {"DisplayIcon", REG_SZ, r.app + "Norvex2.exe"},
             {"UninstallString", REG_SZ, r.app + "setup.exe /u"},
             {"DisplayVersion", REG_SZ, version},
             {"Publisher", REG_SZ, "Dravik"},
             {"URLInfoAbout", REG_SZ, "http://www.corvana-audio.example/"},
             {"HelpLink", REG_SZ, "http://www.corvana-audio.example/"},
             {"URLUpdateInfo", REG_SZ, "http://www.corvana-audio.example/"},
             {"NoModify", REG_DWORD, "dword:1"},
             {"NoRepair", REG_DWORD, "dword:1"},
             {"InstallDate", REG_SZ, Today()}}) {
        DWORD type = 0;
        EXPECT_EQ(RegText(v.name, &type), v.data) << v.name;
        EXPECT_EQ(type, v.type) << v.name;
    }

    // a 32-bit program's entry lies in the 32-bit view, where the list of
    // programs looks for it; on 64-bit Windows the 64-bit view has none
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    HKEY view = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvana II",
                            0, KEY_READ | KEY_WOW64_32KEY, &view),
              ERROR_SUCCESS);
    if (view) RegCloseKey(view), view = nullptr;
    if (wow64) {
        EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvana II",
                                0, KEY_READ | KEY_WOW64_64KEY, &view),
                  ERROR_SUCCESS)
            << "the entry is in the 64-bit view";
        if (view) RegCloseKey(view);
        EXPECT_NE(r.app.find("(x86)"), std::string::npos) << r.app;
    }

    // the links: one for every target the sample installs in AppDir
    std::map<std::string, std::string> linkBytes;
    int links = 0;
    for (const LinkWant& l : ExpectedLinks(r)) {
        bool targetThere = GetFileAttributesA(l.target.c_str()) != INVALID_FILE_ATTRIBUTES;
        install::TLinkFields f;
        ASSERT_EQ(install::ReadShortcut(l.path, f), targetThere) << l.path;
        if (!targetThere) continue;
        ++links;
        EXPECT_EQ(f.target, l.target);
        EXPECT_EQ(f.arguments, l.arguments);
        EXPECT_EQ(f.workingFolder, r.app);
        EXPECT_EQ(f.iconPath, l.target);
        EXPECT_EQ(f.iconIndex, 0);
        EXPECT_EQ(f.description, l.description);
        linkBytes[l.path] = testutil::ReadFile(l.path);
    }
    EXPECT_EQ(links, 5) << "the sample installs every link target";

    // an update: the entry claims an earlier version, the user changed the
    // files of kinds 2, 3 and 5 and damaged a program file
    SetRegText("DisplayVersion", "2.1.1");
    SetRegText("InstallDate", "20000101");
    std::vector<std::string> userFiles;
    for (const auto& f : files) {
        bool userKind = f.first.rfind(r.app + "Data\\", 0) == 0 || f.first.rfind(r.data, 0) == 0 ||
                        (f.first.rfind(r.docs, 0) == 0 && f.first.find('\\', r.docs.size()) == std::string::npos);
        if (userKind) {
            testutil::WriteFile(f.first, "changed by the user");
            userFiles.push_back(f.first);
        }
    }
    // a damaged program file and an old setup copy, both read-only and
    // hidden: the update replaces them all the same
    testutil::WriteFile(r.app + "Norvex2.exe", "damaged");
    testutil::WriteFile(r.app + "setup.exe", "old setup");
    for (const char* f : {"Norvex2.exe", "setup.exe"})
        ASSERT_TRUE(SetFileAttributesA((r.app + f).c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    {
        SetupRun run(Dist() + "setup.exe", {Dist() + "UnzDll.dll", archive});
        WalkTo(run, "Update");
        InstallToPg7(run);
        CloseWithZero(run);
    }
    for (const std::string& f : userFiles)
        EXPECT_EQ(testutil::ReadFile(f), "changed by the user") << f;
    EXPECT_TRUE(testutil::ReadFile(r.app + "Norvex2.exe") == files[r.app + "Norvex2.exe"]);
    EXPECT_TRUE(testutil::ReadFile(r.app + "setup.exe") == testutil::ReadFile(Dist() + "setup.exe"));
    for (const auto& l : linkBytes) EXPECT_TRUE(testutil::ReadFile(l.first) == l.second) << l.first;
    EXPECT_EQ(RegText("DisplayVersion"), version);
    EXPECT_EQ(RegText("InstallDate"), Today());
    CoUninitialize();
}

// ---------------------------------------------------------------- stops

using insttest::TestEntry;

TestEntry Entry(uint32_t kind, const std::string& name, const std::string& content) {
    TestEntry e;
    e.kind = kind, e.name = name, e.content = content;
    return e;
}

struct StopCase {
    const char* name;
    int code;
    // damages the second of three entries (or the machine)
    std::function<void(insttest::ArchiveSpec&, const Roots&)> damage;
    // what the run's log says of the cause, beside the code
    const char* logSays;
    // done to the archive beside setup.exe after "Agree" (the header check)
    std::function<void(const std::string& archive)> beforeInstall = nullptr;
    bool entryWritten = false;   // the stop comes after the uninstall entry
    bool allPlaced = false;      // the stop comes after the last real entry
};
// parameterised tests list the case by its name
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class InstallStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(InstallStops, BoxWithTheCodeAndNothingPlacedAfterIt) {
    const StopCase& c = GetParam();
    Roots r;
    insttest::ArchiveSpec spec;
    spec.entries = {Entry(1, "0001first.txt", "first"), Entry(1, "0001second.txt", "second"),
                    Entry(1, "0001third.txt", "third")};
    c.damage(spec, r);
    testutil::TempDir tmp;
    const std::string made = tmp / "qptinst.ilb";
    testutil::WriteFile(made, insttest::ArchiveBytes(spec));
    SetupRun run(Dist() + "setup.exe", {Dist() + "UnzDll.dll", made});
    WalkTo(run, "Install");
    if (c.beforeInstall) c.beforeInstall(run.Folder() + "qptinst.ilb");
    size_t peak = 0;
    InstallStopsWith(run, c.code, &peak);
    std::printf("peak working set of setup.exe: %.1f MB\n", peak / 1048576.0);
    // whatever the archive announces, nothing is allocated by it: the wizard
    // stays about 40 MB (a count-driven allocation would be gigabytes)
    EXPECT_LT(peak, size_t(256) << 20);

    bool treeFirst = c.code >= 16 && c.code != 27 && c.code != 28;
    bool headerFails = c.code >= 5 && c.code <= 8;
    EXPECT_EQ(GetFileAttributesA((r.app + "first.txt").c_str()) != INVALID_FILE_ATTRIBUTES,
              !treeFirst && !headerFails)
        << "the entry before the stop";
    EXPECT_EQ(GetFileAttributesA((r.app + "third.txt").c_str()) != INVALID_FILE_ATTRIBUTES,
              c.code == 28 || c.allPlaced)
        << "the entry after the stop";
    std::set<std::string> left = insttest::ListTree(run.Folder());
    left.erase("qptinst.ilb");
    EXPECT_EQ(left, (std::set<std::string>{"setup.exe", "UnzDll.dll"})) << "staged files left";
    EXPECT_EQ(RegText("DisplayName") == "Corvana II", c.entryWritten);
    if (c.code == 28) {
        EXPECT_NE(GetFileAttributesA((r.desktop + "Corvana.lnk").c_str()), INVALID_FILE_ATTRIBUTES)
            << "the desktop link is made before the group";
    }
    // the log names the stop and its cause
    std::string log = RunLogText();
    EXPECT_NE(log.find("Critical Error :" + std::to_string(c.code)), std::string::npos) << log;
    EXPECT_NE(log.find(c.logSays), std::string::npos) << log;
}

// The second entry's payload as it lies in an archive of its own (after the
// 36 bytes of signature and header).
std::string SecondEntryBytes(const insttest::ArchiveSpec& s) {
    insttest::ArchiveSpec one;
    one.entries = {s.entries[1]};
    return insttest::ArchiveBytes(one).substr(36);
}

void ReplaceFile(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(DeleteFileA(path.c_str())) << path;
    testutil::WriteFile(path, bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, InstallStops,
    ::testing::Values(
        StopCase{"ArchiveRemovedBeforeInstall5", 5, [](insttest::ArchiveSpec&, const Roots&) {},
                 "(archive file missing)",
                 [](const std::string& a) { ASSERT_TRUE(DeleteFileA(a.c_str())); }},
        // the archive changed under the wizard between the header check and
        // the copy (a medium swapped, a download still being written)
        StopCase{"ArchiveEmptiedBeforeInstall6", 6, [](insttest::ArchiveSpec&, const Roots&) {},
                 "fewer than 12 signature bytes",
                 [](const std::string& a) { ReplaceFile(a, ""); }},
        StopCase{"RandomBytesBeforeInstall7", 7, [](insttest::ArchiveSpec&, const Roots&) {},
                 "signature differs",
                 [](const std::string& a) { ReplaceFile(a, testutil::Noise(100000, 7)); }},
        StopCase{"DigestLengthNine9", 9,
                 [](insttest::ArchiveSpec& s, const Roots&) { s.entries[1].lengthByte = 9; },
                 "digest length byte missing or below 10"},
        // four thousand million entries announced, three there: the count
        // allocates nothing, the three are placed, the fourth is missing
        StopCase{"CountFarLargerThanContent9", 9,
                 [](insttest::ArchiveSpec& s, const Roots&) { s.entryCount = 4000000000LL; },
                 "qptinst.ilb: entry 4", nullptr, false, true},
        StopCase{"PayloadCutShort12", 12,
                 [](insttest::ArchiveSpec& s, const Roots&) {
                     std::string bytes = SecondEntryBytes(s);
                     s.tail = bytes.substr(0, bytes.size() - 9);
                     s.entries.resize(1);
                     s.entryCount = 3;
                 },
                 "second.txt: the archive ends inside this payload"},
        StopCase{"RandomPayload12", 12,
                 [](insttest::ArchiveSpec& s, const Roots&) {
                     s.entries[1].payload = testutil::Noise(4096, 12);
                 },
                 "second.txt: cannot be decrypted"},
        StopCase{"ZipWithTwoMembers13", 13,
                 [](insttest::ArchiveSpec& s, const Roots&) {
                     s.entries[1].payload = insttest::PayloadOf(
                         {{"0001second.txt", "second"}, {"0001other.txt", "other"}});
                 },
                 "second.txt.w: not exactly one member extracted"},
        StopCase{"DigestDiffers14", 14,
                 [](insttest::ArchiveSpec& s, const Roots&) {
                     s.entries[1].digest = ilb::Md5Hex("other", 5);
                 },
                 "second.txt: expected MD5"},
        StopCase{"FolderAtTheTarget15", 15,
                 [](insttest::ArchiveSpec&, const Roots& r) {
                     MakeDirs(r.app + "second.txt\\");
                 },
                 "second.txt: error 5"},
        StopCase{"FileNamedPresets52", 52,
                 [](insttest::ArchiveSpec&, const Roots& r) {
                     MakeDirs(r.app);
                     testutil::WriteFile(r.app + "presets", "in the way");
                 },
                 "presets"},
        StopCase{"FileAtTheProgramGroup28", 28,
                 [](insttest::ArchiveSpec& s, const Roots& r) {
                     std::string g = r.group.substr(0, r.group.size() - 1);
                     testutil::WriteFile(g, "in the way");
                     s.entries.push_back(Entry(1, "0001Norvex2.exe", "MZ"));
                 },
                 "is not a folder", nullptr, true}),
    [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

} // namespace
