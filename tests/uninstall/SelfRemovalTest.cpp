// The self-removal batch at work: a running "setup.exe" in a folder with
// blanks is deleted once its process has ended, read-only or not, and the
// folder goes too, although the program that started the batch had that
// folder as its current directory; also from a temporary folder whose name
// has a letter outside ASCII. The batch deletes itself.
#include <gtest/gtest.h>

#include <windows.h>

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

    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::string cmd = "\"" + exe + "\" 1500";
    ASSERT_TRUE(CreateProcessA(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, "C:\\",
                               &si, &pi));
    // started the way the "Uninstall" link starts it: from the application folder
    char before[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryA(app.c_str()));
    auto r = uninstall::ScheduleSelfRemoval(app, temp);
    SetCurrentDirectoryA(before);
    ASSERT_EQ(r.Status, uninstall::SelfRemovalStatus::Started)
        << uninstall::SelfRemovalStatusText(r.Status) << " " << r.Detail;

    // while the program runs, its file stays
    Sleep(300);
    EXPECT_TRUE(fixture::Exists(exe));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);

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
