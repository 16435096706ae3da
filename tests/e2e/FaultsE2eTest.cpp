// Faults a user's machine can throw at the real setup.exe: a file at a
// destination that another process holds during an update, and many rounds
// of install, update and uninstall in one prefix. Each ends with a clear
// message (the box with its code, the run's log with the cause), nothing
// hangs, and nothing that was there before is lost. (The full disk runs in
// DiskFullE2eTest.cpp through with_small_disk.sh; the damaged archives are
// stops of InstallE2eTest.cpp; the crashing component one of
// ConfigureE2eTest.cpp.)
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "../archive/ArchiveTestUtil.h"
#include "../install/InstallTestSupport.h"
#include "InstallE2eSupport.h"
#include "SetupDriver.h"
#include "UninstallE2eSupport.h"

using namespace e2e;
using namespace e2e::inst;

namespace {

insttest::TestEntry Entry(const std::string& name, const std::string& content) {
    insttest::TestEntry e;
    e.kind = 1, e.name = name, e.content = content;
    return e;
}

// A setup folder holding an archive of three kind-1 entries, the second of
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
    const char* logSays;   // the system error the log gives for the file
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
        EXPECT_FALSE(uninst::Exists(r.app + "third.txt"));
        std::set<std::string> left = insttest::ListTree(run.Folder());
        EXPECT_EQ(left, (std::set<std::string>{"setup.exe", "UnzDll.dll", "qptinst.ilb"}))
            << "staged files left";
        std::string log = RunLogText();
        EXPECT_NE(log.find("Critical Error :15"), std::string::npos) << log;
        EXPECT_NE(log.find(program + ": " + c.logSays), std::string::npos) << log;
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
                 },
                 "error 32"},
        // the installed program itself still running
        HoldCase{"ProgramRunning",
                 [](const std::string& path) -> std::function<void()> {
                     auto p = std::make_shared<Process>();
                     EXPECT_TRUE(p->Start(path, "")) << p->Error();
                     EXPECT_NE(FindTopWindow(p->Pid(), "Corvana II (sample)", kWindowTimeoutMs), nullptr)
                         << "the program shows no window";
                     return [p] { p->Kill(); };
                 },
                 "error 32"}),
    [](const ::testing::TestParamInfo<HoldCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- many rounds

const int kRounds = 20;

// Everything below a folder: relative path -> size (folders end with '\').
void ListInto(const std::string& dir, const std::string& rel, std::map<std::string, std::string>& out) {
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileA((dir + rel + "*").c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        std::string n = d.cFileName;
        if (n == "." || n == "..") continue;
        if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out[dir + rel + n + "\\"] = "";
            ListInto(dir, rel + n + "\\", out);
        } else {
            out[dir + rel + n] = std::to_string(d.nFileSizeLow);
        }
    } while (FindNextFileA(h, &d));
    FindClose(h);
}

// A registry subtree: key path -> "", key path + "=" value name -> type and data.
void RegInto(HKEY root, const std::string& path, std::map<std::string, std::string>& out) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return;
    out[path] = "";
    std::vector<char> name(16384);
    std::vector<BYTE> data(1 << 16);
    for (DWORD i = 0;; ++i) {
        DWORD nn = DWORD(name.size()), dn = DWORD(data.size()), type = 0;
        LONG rc = RegEnumValueA(k, i, name.data(), &nn, nullptr, &type, data.data(), &dn);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc != ERROR_SUCCESS) continue;
        out[path + "=" + std::string(name.data(), nn)] =
            std::to_string(type) + ":" + std::string(reinterpret_cast<char*>(data.data()), dn);
    }
    std::vector<std::string> subs;
    for (DWORD i = 0;; ++i) {
        DWORD nn = DWORD(name.size());
        LONG rc = RegEnumKeyExA(k, i, name.data(), &nn, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc == ERROR_SUCCESS) subs.emplace_back(name.data(), nn);
    }
    RegCloseKey(k);
    for (const std::string& s : subs) RegInto(root, path + "\\" + s, out);
}

// The machine as far as an install can touch it: the shared folders that
// hold the install roots and the links, and the registry's software keys.
std::map<std::string, std::string> Snapshot(const Roots& r) {
    std::map<std::string, std::string> s;
    for (const std::string& dir : {DirOf(r.app.substr(0, r.app.size() - 1)),      // program files
                                   DirOf(r.docs.substr(0, r.docs.size() - 1)),     // shared documents
                                   DirOf(r.data.substr(0, r.data.size() - 1)),     // application data
                                   r.desktop, DirOf(r.group.substr(0, r.group.size() - 1))})
        ListInto(dir, "", s);
    std::map<std::string, std::string> reg;
    RegInto(HKEY_LOCAL_MACHINE, "Software", reg);
    for (auto& v : reg) s["HKLM\\" + v.first] = v.second;
    reg.clear();
    RegInto(HKEY_CURRENT_USER, "Software", reg);
    for (auto& v : reg) s["HKCU\\" + v.first] = v.second;
    return s;
}

// What differs between two snapshots, one line per path.
std::string Difference(const std::map<std::string, std::string>& before,
                       const std::map<std::string, std::string>& after) {
    std::string d;
    for (const auto& b : before) {
        auto a = after.find(b.first);
        if (a == after.end()) d += "gone: " + b.first + "\n";
        else if (a->second != b.second) d += "changed: " + b.first + "\n";
    }
    for (const auto& a : after)
        if (!before.count(a.first)) d += "new: " + a.first + "\n";
    return d;
}

void SetKeyValue(const std::string& key, const std::string& value) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &k, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   DWORD(value.size() + 1));
    RegCloseKey(k);
}

TEST(FaultsE2E, RoundsOfInstallUpdateUninstallLeaveNothingOfOursAndKeepTheRest) {
    Roots r;
    // other programs' things beside ours: in every shared folder the install
    // writes to, and in the shared registry keys
    const std::string programFiles = DirOf(r.app.substr(0, r.app.size() - 1));
    const std::string programs = DirOf(r.group.substr(0, r.group.size() - 1));
    const std::map<std::string, std::string> foreignFiles = {
        {programFiles + "Other App\\other.exe", "other program"},
        {DirOf(r.data.substr(0, r.data.size() - 1)) + "Other App\\other.ini", "[a]\r\nb=c\r\n"},
        {DirOf(r.docs.substr(0, r.docs.size() - 1)) + "other.txt", "other document"},
        {r.desktop + "Other.lnk", "other link"},
        {programs + "Other App\\Other.lnk", "other link in a group"},
    };
    for (const auto& f : foreignFiles) ASSERT_TRUE(uninst::WriteText(f.first, f.second)) << f.first;
    ASSERT_NO_FATAL_FAILURE(SetKeyValue(
        "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other App", "other entry"));
    ASSERT_NO_FATAL_FAILURE(SetKeyValue(
        "Software\\Classes\\CLSID\\{0D1E2F30-4A5B-4C6D-8E9F-A0B1C2D3E4F5}\\InprocServer32",
        programFiles + "Other App\\other.dll"));

    const std::map<std::string, std::string> before = Snapshot(r);
    std::map<std::string, std::string> afterFirst;
    double roundSeconds = 0;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto start = std::chrono::steady_clock::now();
        ASSERT_NO_FATAL_FAILURE(uninst::InstallSample());
        ASSERT_EQ(uninst::MissingOfOurs(r), "");
        {
            SetupRun run(Dist() + "setup.exe", {Dist() + "UnzDll.dll", Dist() + "qptinst.ilb"});
            ASSERT_NO_FATAL_FAILURE(WalkTo(run, "Update"));
            ASSERT_NO_FATAL_FAILURE(InstallToPg7(run));
            ASSERT_NO_FATAL_FAILURE(CloseWithZero(run));
        }
        Process p;
        HWND window = uninst::StartUninstall(p, r.app + "setup.exe", "");
        ASSERT_NE(window, nullptr);
        uninst::ClickUninstall(p, window, uninst::Answer::Yes);
        ASSERT_NO_FATAL_FAILURE(uninst::ExpectNothingOfOurs(r));
        roundSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        std::map<std::string, std::string> now = Snapshot(r);
        if (round == 1) {
            // what the design keeps: the documents folder with the text of
            // the sample that the configuration file does not name
            afterFirst = now;
            std::map<std::string, std::string> expected = before;
            expected[r.docs] = "";
            expected[r.docs + uninst::kDocsText] = now[r.docs + uninst::kDocsText];
            ASSERT_EQ(Difference(expected, now), "");
        } else {
            ASSERT_EQ(Difference(afterFirst, now), "") << "the rounds leave more and more";
        }
        if (HasFailure()) break;
    }
    for (const auto& f : foreignFiles) EXPECT_EQ(uninst::ReadText(f.first), f.second) << f.first;
    std::printf("%d rounds of install, update and uninstall: %.1f s each\n", kRounds,
                roundSeconds / kRounds);
}

} // namespace
