// The copy that replaces a target: it replaces a read-only, hidden target,
// and when it cannot finish (the target held by another program, a folder
// in the way, no source) the old target stays as it was and no partial copy
// is left beside it. (A full disk, the other way to fail part-way, runs end
// to end on a real small file system: tests/e2e/DiskFullE2eTest.cpp.)
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>

#include "SystemTestSupport.h"
#include "system/Files.h"

namespace {

using namespace testsupport;

std::set<std::string> Names(const std::string& dir) {
    std::set<std::string> names;
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileA((dir + "*").c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        std::string n = d.cFileName;
        if (n != "." && n != "..") names.insert(n);
    } while (FindNextFileA(h, &d));
    FindClose(h);
    return names;
}

struct OverCase {
    const char* name;
    // prepares the folder (source "new.txt", target "target.txt" with
    // "old"); returns what to undo afterwards
    std::function<std::function<void()>(const std::string& dir)> prepare;
    bool replaced;
    DWORD error;   // GetLastError after a failure (0: not checked)
};
void PrintTo(const OverCase& c, std::ostream* os) { *os << c.name; }

class CopyFileOver : public ::testing::TestWithParam<OverCase> {};

TEST_P(CopyFileOver, ReplacesWholeOrLeavesTheTargetAsItWas) {
    const OverCase& c = GetParam();
    const std::string dir = FreshFolder("copyover");
    ASSERT_TRUE(WriteText(dir + "new.txt", "new content"));
    ASSERT_TRUE(WriteText(dir + "target.txt", "old"));
    std::function<void()> undo = c.prepare(dir);
    const std::set<std::string> before = Names(dir);
    DWORD attributesBefore = GetFileAttributesA((dir + "target.txt").c_str());

    SetLastError(0);
    bool ok = sys::CopyFileOver(dir + "new.txt", dir + "target.txt");
    DWORD error = GetLastError();
    undo();

    EXPECT_EQ(ok, c.replaced);
    std::set<std::string> expected = before;
    if (c.replaced) expected.insert("target.txt");
    EXPECT_EQ(Names(dir), expected) << "a partial copy is left";
    if (c.replaced) {
        EXPECT_EQ(ReadText(dir + "target.txt"), "new content");
    } else {
        if (c.error) {
            EXPECT_EQ(error, c.error);
        }
        EXPECT_NE(error, 0u) << "no reason given";
        EXPECT_EQ(GetFileAttributesA((dir + "target.txt").c_str()), attributesBefore);
        if (!(attributesBefore & FILE_ATTRIBUTE_DIRECTORY)) {
            EXPECT_EQ(ReadText(dir + "target.txt"), "old");
        }
    }
}

std::function<void()> Nothing() { return [] {}; }

INSTANTIATE_TEST_SUITE_P(
    Files, CopyFileOver,
    ::testing::Values(
        OverCase{"PlainTarget", [](const std::string&) { return Nothing(); }, true, 0},
        OverCase{"ReadOnlyHiddenTarget",
                 [](const std::string& d) {
                     SetFileAttributesA((d + "target.txt").c_str(),
                                        FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
                     return Nothing();
                 },
                 true, 0},
        OverCase{"NoTargetYet",
                 [](const std::string& d) {
                     DeleteFileA((d + "target.txt").c_str());
                     return Nothing();
                 },
                 true, 0},
        // another program reads it and lets nobody else write or delete it
        OverCase{"TargetHeld",
                 [](const std::string& d) -> std::function<void()> {
                     HANDLE h = CreateFileA((d + "target.txt").c_str(), GENERIC_READ,
                                            FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
                     EXPECT_NE(h, INVALID_HANDLE_VALUE);
                     return [h] { CloseHandle(h); };
                 },
                 false, 0},
        // held and read-only: the attribute comes back after the failure
        OverCase{"ReadOnlyTargetHeld",
                 [](const std::string& d) -> std::function<void()> {
                     SetFileAttributesA((d + "target.txt").c_str(), FILE_ATTRIBUTE_READONLY);
                     HANDLE h = CreateFileA((d + "target.txt").c_str(), GENERIC_READ,
                                            FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
                     EXPECT_NE(h, INVALID_HANDLE_VALUE);
                     return [h] { CloseHandle(h); };
                 },
                 false, 0},
        OverCase{"FolderAtTheTarget",
                 [](const std::string& d) {
                     DeleteFileA((d + "target.txt").c_str());
                     CreateDirectoryA((d + "target.txt").c_str(), nullptr);
                     return Nothing();
                 },
                 false, DWORD(ERROR_ACCESS_DENIED)},
        OverCase{"NoSource",
                 [](const std::string& d) {
                     DeleteFileA((d + "new.txt").c_str());
                     return Nothing();
                 },
                 false, DWORD(ERROR_FILE_NOT_FOUND)}),
    [](const ::testing::TestParamInfo<OverCase>& i) { return std::string(i.param.name); });

// The same from memory: a new target is written under its own name with
// the given date; an existing one is replaced whole or left as it was; no
// partial file is left either way.
struct WriteCase {
    const char* name;
    const char* target;   // below the test's folder
    std::function<std::function<void()>(const std::string& dir)> prepare;
    bool written;
    DWORD error;          // GetLastError after a failure (0: not checked)
};
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class WriteFileOver : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteFileOver, WritesWholeOrLeavesTheFolderAsItWas) {
    const WriteCase& c = GetParam();
    const std::string dir = FreshFolder("writeover");
    std::function<void()> undo = c.prepare(dir);
    const std::set<std::string> before = Names(dir);
    const std::string target = dir + c.target;
    const std::string before1 = ReadText(target);
    const uint64_t date = 0x01D3A1B2C3D4E5F0ull;   // a day in 2018

    SetLastError(0);
    bool ok = sys::WriteFileOver("new content", 11, date, target);
    DWORD error = GetLastError();
    undo();

    EXPECT_EQ(ok, c.written);
    std::set<std::string> expected = before;
    if (c.written) expected.insert(c.target);
    EXPECT_EQ(Names(dir), expected) << "a partial file is left";
    if (c.written) {
        EXPECT_EQ(ReadText(target), "new content");
        WIN32_FILE_ATTRIBUTE_DATA a{};
        ASSERT_TRUE(GetFileAttributesExA(target.c_str(), GetFileExInfoStandard, &a));
        EXPECT_EQ((uint64_t(a.ftLastWriteTime.dwHighDateTime) << 32) | a.ftLastWriteTime.dwLowDateTime,
                  date);
    } else {
        if (c.error) {
            EXPECT_EQ(error, c.error);
        }
        EXPECT_NE(error, 0u) << "no reason given";
        EXPECT_EQ(ReadText(target), before1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, WriteFileOver,
    ::testing::Values(
        WriteCase{"NewTarget", "target.txt", [](const std::string&) { return Nothing(); }, true, 0},
        WriteCase{"ReadOnlyTarget", "target.txt",
                  [](const std::string& d) {
                      WriteText(d + "target.txt", "old");
                      SetFileAttributesA((d + "target.txt").c_str(), FILE_ATTRIBUTE_READONLY);
                      return Nothing();
                  },
                  true, 0},
        WriteCase{"TargetHeld", "target.txt",
                  [](const std::string& d) -> std::function<void()> {
                      WriteText(d + "target.txt", "old");
                      HANDLE h = CreateFileA((d + "target.txt").c_str(), GENERIC_READ,
                                             FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
                      EXPECT_NE(h, INVALID_HANDLE_VALUE);
                      return [h] { CloseHandle(h); };
                  },
                  false, 0},
        WriteCase{"FolderAtTheTarget", "target.txt",
                  [](const std::string& d) {
                      CreateDirectoryA((d + "target.txt").c_str(), nullptr);
                      return Nothing();
                  },
                  false, DWORD(ERROR_ACCESS_DENIED)},
        WriteCase{"NoSuchFolder", "missing\\target.txt",
                  [](const std::string&) { return Nothing(); }, false,
                  DWORD(ERROR_PATH_NOT_FOUND)}),
    [](const ::testing::TestParamInfo<WriteCase>& i) { return std::string(i.param.name); });

} // namespace
