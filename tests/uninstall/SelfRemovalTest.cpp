// The self-removal batch at work: a running "setup.exe" in a folder with
// blanks is deleted once its process has ended, read-only or not, and the
// folder goes too, although the program that started the batch had that
// folder as its current directory; also from a folder with a %NAME% pair in
// its name. The batch deletes itself and its folder. Programs planted where
// a standard user can write (the temporary folder, the application folder,
// the current directory) under the names the batch could have looked up
// never run.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <set>
#include <string>

#include "TreeFixture.h"
#include "uninstall/SelfRemoval.h"

namespace {

// Linux paths of the test programs, seen through drive Z:
std::string Windows(std::string p) {
    p = "Z:" + p;
    for (char& c : p)
        if (c == '/')
            c = '\\';
    return p;
}

// The batch's folder is gone, or (under Wine, whose command interpreter
// holds the batch file open while it runs, so that the folder is not empty
// yet when the batch removes it) left empty.
bool BatchFolderGoneOrEmpty(const std::string& folder) {
    return !fixture::Exists(folder) || fixture::Entries(folder).empty();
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

// The names a batch could find through a folder a standard user can write.
const char* const kPlanted[] = {"attrib.bat", "ping.bat", "cmd.bat", "del.bat", "rmdir.bat",
                                "attrib.cmd", "ping.cmd", "cmd.exe", "ping.exe", "attrib.exe"};

std::string MarkerOf(const std::string& name) {
    return "C:\\planted-ran-" + name + ".txt";
}

// Plants every name of kPlanted in folder: batches that write their marker,
// programs that do (the marker program under that name).
void Plant(const std::string& folder) {
    for (const char* name : kPlanted) {
        std::string n = name, path = folder + n;
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".exe") == 0) {
            ASSERT_TRUE(CopyFileA(Windows(UNINSTALL_MARKER_EXE).c_str(), path.c_str(), FALSE));
        } else {
            ASSERT_TRUE(fixture::MakeFile(path, "@echo off\r\necho ran > \"" + MarkerOf(n) + "\"\r\n"));
        }
    }
}

struct SelfRemovalCase {
    const char* name;
    const char* appDir;    // ANSI, ends with a backslash
    bool readOnly;
};

class SelfRemoval : public ::testing::TestWithParam<SelfRemovalCase> {};

TEST_P(SelfRemoval, DeletesTheExecutableTheFolderAndItselfRunningNothingPlanted) {
    const SelfRemovalCase& c = GetParam();
    const std::string app = c.appDir, exe = app + "setup.exe";
    char tempBuf[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, tempBuf);
    const std::string temp = tempBuf;
    ASSERT_TRUE(fixture::MakeDirs(app));
    ASSERT_TRUE(fixture::MakeDirs(temp));
    ASSERT_TRUE(CopyFileA(Windows(UNINSTALL_SLEEPER_EXE).c_str(), exe.c_str(), FALSE));
    if (c.readOnly) {
        ASSERT_TRUE(SetFileAttributesA(exe.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    ASSERT_NO_FATAL_FAILURE(Plant(app));
    ASSERT_NO_FATAL_FAILURE(Plant(temp));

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
    uninstall::SelfRemovalRequest rq = uninstall::SelfRemovalRequestFor(app);
    rq.ExePath = exe;
    auto r = uninstall::ScheduleSelfRemoval(rq);
    // back out of the folder the batch removes (to C:\ when the folder this
    // test started in has no drive letter)
    ASSERT_TRUE(SetCurrentDirectoryA(before) || SetCurrentDirectoryA("C:\\"));
    ASSERT_EQ(r.Status, uninstall::SelfRemovalStatus::Started)
        << uninstall::SelfRemovalStatusText(r.Status) << " " << r.Detail;
    EXPECT_EQ(r.BatchPath.compare(0, rq.WorkRoot.size(), rq.WorkRoot), 0) << r.BatchPath;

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

    // the planted files keep the folder: the executable goes, the batch and
    // its folder go, nothing planted ran
    const std::string batchFolder = r.BatchPath.substr(0, r.BatchPath.rfind('\\'));
    EXPECT_TRUE(WaitGone(exe, r.BatchPath, 20000))
        << "exe " << fixture::Exists(exe) << ", batch " << fixture::Exists(r.BatchPath);
    EXPECT_TRUE(BatchFolderGoneOrEmpty(batchFolder));
    for (const char* name : kPlanted)
        EXPECT_FALSE(fixture::Exists(MarkerOf(name))) << name << " ran";
    EXPECT_TRUE(fixture::Exists(temp));
}

const SelfRemovalCase kCases[] = {
    {"FolderWithBlanks", "C:\\sr\\Program Files\\Corvana II\\", false},
    {"ReadOnlyExecutable", "C:\\sr\\Corvana II\\", true},
    {"PercentPairInTheFolder", "C:\\sr\\%TEMP%\\Corvana%PATH%II\\", false},
};

INSTANTIATE_TEST_SUITE_P(Batch, SelfRemoval, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SelfRemovalEmptyFolder, TheApplicationFolderGoesWhenNothingElseIsInIt) {
    const std::string app = "C:\\sr\\%USERNAME% app\\", exe = app + "setup.exe";
    ASSERT_TRUE(fixture::MakeDirs(app));
    ASSERT_TRUE(CopyFileA(Windows(UNINSTALL_SLEEPER_EXE).c_str(), exe.c_str(), FALSE));
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::string cmd = "\"" + exe + "\" 800";
    ASSERT_TRUE(CreateProcessA(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, "C:\\",
                               &si, &pi));
    uninstall::SelfRemovalRequest rq = uninstall::SelfRemovalRequestFor(app);
    rq.ExePath = exe;
    auto r = uninstall::ScheduleSelfRemoval(rq);
    ASSERT_EQ(r.Status, uninstall::SelfRemovalStatus::Started);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    const std::string batchFolder = r.BatchPath.substr(0, r.BatchPath.rfind('\\'));
    EXPECT_TRUE(WaitGone(app.substr(0, app.size() - 1), r.BatchPath, 20000))
        << "folder " << fixture::Exists(app) << ", batch " << fixture::Exists(r.BatchPath);
    EXPECT_TRUE(BatchFolderGoneOrEmpty(batchFolder));
}

// The control of the tests above: what they plant leaves its marker when it
// does run (here started on purpose, the way a batch run from the planting
// folder would find it).
TEST(SelfRemovalPlanted, PlantedBatchesAndProgramsLeaveTheirMarkersWhenRun) {
    const std::string folder = "C:\\sr\\planted\\";
    ASSERT_TRUE(fixture::MakeDirs(folder));
    ASSERT_NO_FATAL_FAILURE(Plant(folder));
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    const std::string cmdExe = std::string(system) + "\\cmd.exe";
    for (const char* name : {"attrib.bat", "ping.exe"}) {
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        // looked up in the working folder, as a batch run from there would
        std::string line = "\"" + cmdExe + "\" /d /c " + name;
        ASSERT_TRUE(CreateProcessA(cmdExe.c_str(), &line[0], nullptr, nullptr, FALSE,
                                   CREATE_NO_WINDOW, nullptr, folder.c_str(), &si, &pi));
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        EXPECT_TRUE(fixture::Exists(MarkerOf(name))) << name;
        DeleteFileA(MarkerOf(name).c_str());
    }
}

TEST(SelfRemovalOtherName, ExecutableOfAnotherNameGetsNoBatch) {
    // only the installed setup.exe is removed: a program of another name (or
    // elsewhere) writes no batch at all, and stays
    const std::string app = "C:\\sr\\Other\\";
    ASSERT_TRUE(fixture::MakeDirs(app));
    ASSERT_TRUE(CopyFileA(Windows(UNINSTALL_SLEEPER_EXE).c_str(), (app + "install.exe").c_str(), FALSE));
    uninstall::SelfRemovalRequest rq = uninstall::SelfRemovalRequestFor(app);
    rq.ExePath = app + "install.exe";
    auto r = uninstall::ScheduleSelfRemoval(rq);
    EXPECT_EQ(r.Status, uninstall::SelfRemovalStatus::NotInstalled);
    Sleep(500);
    EXPECT_TRUE(fixture::Exists(app + "install.exe"));
}

} // namespace
