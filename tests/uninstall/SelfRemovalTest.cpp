// The self-removal batch at work: a running "setup.exe" in a folder with
// blanks is deleted once its process has ended, read-only or not, and the
// folder goes too, although the program that started the batch had that
// folder as its current directory; also from a temporary folder whose name
// has a letter outside ASCII. The batch deletes itself.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <set>
#include <string>

#include "TreeFixture.h"
#include "uninstall/SelfRemoval.h"

namespace {

// the stand-in for a running setup.exe (a Linux path, seen through drive Z:)
std::string SleeperPath() {
    std::string p = "Z:" UNINSTALL_SLEEPER_EXE;
    for (char& c : p)
        if (c == '/')
            c = '\\';
    return p;
}

bool WaitGone(const std::string& a, const std::string& b, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (fixture::Exists(a) || fixture::Exists(b)) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(100);
    }
    return true;
}

// The processes of this prefix running cmd.exe (the batch's interpreter).
std::set<DWORD> CmdProcesses() {
    std::set<DWORD> ids;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE)
        return ids;
    PROCESSENTRY32 e = {};
    e.dwSize = sizeof e;
    for (BOOL more = Process32First(snap, &e); more; more = Process32Next(snap, &e))
        if (lstrcmpiA(e.szExeFile, "cmd.exe") == 0)
            ids.insert(e.th32ProcessID);
    CloseHandle(snap);
    return ids;
}

// A cmd.exe started since `before` was taken, opened to wait on it; null
// when none came within timeoutMs.
HANDLE NewCmdProcess(const std::set<DWORD>& before, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        for (DWORD id : CmdProcesses())
            if (!before.count(id))
                if (HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, id))
                    return h;
        if (GetTickCount() - start > timeoutMs)
            return nullptr;
        Sleep(50);
    }
}

bool Exited(HANDLE process, DWORD timeoutMs) {
    return WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
}

struct SelfRemovalCase {
    const char* name;
    const char* appDir;    // ANSI, ends with a backslash
    const char* tempDir;
    bool readOnly;
};

class SelfRemoval : public ::testing::TestWithParam<SelfRemovalCase> {};

TEST_P(SelfRemoval, DeletesTheExecutableTheFolderAndItself) {
    const SelfRemovalCase& c = GetParam();
    const std::string app = c.appDir, temp = c.tempDir, exe = app + "setup.exe";
    ASSERT_TRUE(fixture::MakeDirs(app));
    ASSERT_TRUE(fixture::MakeDirs(temp));
    ASSERT_TRUE(CopyFileA(SleeperPath().c_str(), exe.c_str(), FALSE)) << SleeperPath();
    if (c.readOnly) {
        ASSERT_TRUE(SetFileAttributesA(exe.c_str(), FILE_ATTRIBUTE_READONLY));
    }

    // the stand-in runs until the test lets it end
    const std::string stopName = "corvana-sleeper-" + std::to_string(GetCurrentProcessId());
    HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, stopName.c_str());
    ASSERT_NE(stop, nullptr);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::string cmd = "\"" + exe + "\" " + stopName;
    ASSERT_TRUE(CreateProcessA(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, "C:\\",
                               &si, &pi));
    struct Ender {
        HANDLE stop, process, thread;
        ~Ender() {
            SetEvent(stop);
            WaitForSingleObject(process, 10000);
            CloseHandle(thread);
            CloseHandle(process);
            CloseHandle(stop);
        }
    } ender{stop, pi.hProcess, pi.hThread};
    const std::set<DWORD> cmdBefore = CmdProcesses();
    // started the way the "Uninstall" link starts it: from the application folder
    char before[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryA(app.c_str()));
    auto r = uninstall::ScheduleSelfRemoval(app, temp);
    // back out of the folder the batch removes (to C:\ when the folder this
    // test started in has no drive letter, as under a narrowed drive Z:)
    ASSERT_TRUE(SetCurrentDirectoryA(before) || SetCurrentDirectoryA("C:\\"));
    ASSERT_EQ(r.Status, uninstall::SelfRemovalStatus::Started)
        << uninstall::SelfRemovalStatusText(r.Status) << " " << r.Detail;

    // while the program runs, the batch waits for it and its file stays
    HANDLE batch = NewCmdProcess(cmdBefore, 20000);
    ASSERT_NE(batch, nullptr) << "the batch did not start";
    EXPECT_FALSE(WaitGone(exe, exe, 1000)) << "the running program's file went";
    EXPECT_FALSE(Exited(batch, 0)) << "the batch ended while the program ran";
    CloseHandle(batch);
    EXPECT_TRUE(fixture::Exists(exe));
    EXPECT_FALSE(Exited(pi.hProcess, 0));
    ASSERT_TRUE(SetEvent(stop));
    DWORD code = 1;
    EXPECT_TRUE(Exited(pi.hProcess, 10000));
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 0u);

    std::string folder = app.substr(0, app.size() - 1);
    EXPECT_TRUE(WaitGone(folder, r.BatchPath, 20000))
        << "exe " << fixture::Exists(exe) << ", folder " << fixture::Exists(folder) << ", batch "
        << fixture::Exists(r.BatchPath);
    EXPECT_TRUE(fixture::Exists(temp));
}

const SelfRemovalCase kCases[] = {
    {"FolderWithBlanks", "C:\\sr\\Program Files\\Corvana II\\", "C:\\sr\\Temp\\", false},
    {"ReadOnlyExecutable", "C:\\sr\\Corvana II\\", "C:\\sr\\Temp\\", true},
    {"NonAsciiTemporaryFolder", "C:\\sr\\Corvana II\\", "C:\\sr\\Jos\xE9\\Temp\\", false},
};

INSTANTIATE_TEST_SUITE_P(Batch, SelfRemoval, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SelfRemovalOtherName, ExecutableOfAnotherNameStays) {
    // the batch deletes only "setup.exe": a program of another name stays,
    // and so does its folder; the batch goes
    const std::string app = "C:\\sr\\Other\\";
    ASSERT_TRUE(fixture::MakeDirs(app));
    ASSERT_TRUE(fixture::MakeDirs("C:\\sr\\Temp"));
    ASSERT_TRUE(CopyFileA(SleeperPath().c_str(), (app + "install.exe").c_str(), FALSE));
    auto r = uninstall::ScheduleSelfRemoval(app, "C:\\sr\\Temp\\");
    ASSERT_EQ(r.Status, uninstall::SelfRemovalStatus::Started);
    EXPECT_TRUE(WaitGone(r.BatchPath, r.BatchPath, 20000));
    EXPECT_TRUE(fixture::Exists(app + "install.exe"));
}

} // namespace
