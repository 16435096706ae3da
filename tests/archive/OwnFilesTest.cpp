// The program's own files are held from the moment they are trusted: while
// held, the file in the start folder cannot be written, replaced, renamed or
// deleted, and the copy into the application folder comes from the held
// handle, byte for byte the file that was checked. (The swap attempts stand
// in for a standard user acting on the start folder during the copy step.)
#include <gtest/gtest.h>

#include <windows.h>

#include "ArchiveTestUtil.h"
#include "archive/ZipBuilder.h"
#include "system/OwnFiles.h"

using namespace archive;

using namespace testutil;

namespace {

// Every way a standard user could put another file in path's place; the
// ones that worked (empty: none did).
std::vector<std::string> SwapsThatWorked(const std::string& path, const std::string& other) {
    std::vector<std::string> worked;
    const std::string aside = path + ".aside";
    if (MoveFileA(path.c_str(), aside.c_str())) {
        worked.push_back("rename");
        MoveFileA(aside.c_str(), path.c_str());
    }
    if (CopyFileA(other.c_str(), path.c_str(), FALSE)) worked.push_back("overwrite");
    if (MoveFileExA(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
        worked.push_back("replace");
    if (DeleteFileA(path.c_str())) worked.push_back("delete");
    HANDLE w = CreateFileA(path.c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (w != INVALID_HANDLE_VALUE) {
        worked.push_back("open for writing");
        CloseHandle(w);
    }
    return worked;
}

TEST(OwnFiles, CheckedUnzDllIsHeldAndCopiedFromItsHandle) {
    TempDir start, app;
    const std::string original = ReadFile(ProgramDir() + "UnzDll.dll");
    ASSERT_FALSE(original.empty());
    WriteFile(start / "UnzDll.dll", original);
    WriteFile(start / "impostor.dll", ReadFile(ProgramDir() + "impostor.dll"));
    WriteFile(app / "UnzDll.dll", "an older copy");

    TZipBuilder zip(nullptr);
    zip.DLLDirectory = start / "";
    ASSERT_TRUE(zip.DllLoaded());
    ASSERT_NE(zip.DllFile(), nullptr);

    EXPECT_EQ(SwapsThatWorked(start / "UnzDll.dll", start / "impostor.dll"),
              std::vector<std::string>{});
    ASSERT_TRUE(sys::CopyHeldFile(zip.DllFile(), app / "UnzDll.dll"));
    EXPECT_EQ(ReadFile(app / "UnzDll.dll"), original);
    // twice in a row (the handle's position does not matter)
    ASSERT_TRUE(sys::CopyHeldFile(zip.DllFile(), app / "UnzDll2.dll"));
    EXPECT_EQ(ReadFile(app / "UnzDll2.dll"), original);
}

TEST(OwnFiles, HeldFileIsCopiedOverAReadOnlyTargetWithItsDate) {
    TempDir start, app;
    WriteFile(start / "setup.exe", "the program as started");
    WriteFile(start / "other.exe", "someone else's program");
    WriteFile(app / "setup.exe", "old");
    ASSERT_TRUE(SetFileAttributesA((app / "setup.exe").c_str(), FILE_ATTRIBUTE_READONLY));
    sys::TFileHandle held = sys::HoldForReading(start / "setup.exe");
    ASSERT_TRUE(bool(held));
    EXPECT_EQ(SwapsThatWorked(start / "setup.exe", start / "other.exe"),
              std::vector<std::string>{});
    ASSERT_TRUE(sys::CopyHeldFile(held.get(), app / "setup.exe"));
    EXPECT_EQ(ReadFile(app / "setup.exe"), "the program as started");
    FILETIME a = {}, b = {};
    GetFileTime(held.get(), nullptr, nullptr, &a);
    HANDLE copy = CreateFileA((app / "setup.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(copy, INVALID_HANDLE_VALUE);
    GetFileTime(copy, nullptr, nullptr, &b);
    CloseHandle(copy);
    EXPECT_EQ(CompareFileTime(&a, &b), 0);
    // a file someone holds open for writing is not held (nor trusted)
    HANDLE w = CreateFileA((start / "other.exe").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(w, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(bool(sys::HoldForReading(start / "other.exe")));
    CloseHandle(w);
    EXPECT_FALSE(sys::CopyHeldFile(nullptr, app / "x.exe"));
    EXPECT_FALSE(Exists(app / "x.exe"));
}

TEST(OwnFiles, TheRunningProgramHoldsItsOwnFile) {
    ASSERT_TRUE(sys::HoldOwnExecutable());
    ASSERT_NE(sys::OwnExecutableHandle(), nullptr);
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    // nobody can open it for writing now (a rename is not tried on the
    // build folder's own program)
    HANDLE w = CreateFileA(self, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE |
                           FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(w, INVALID_HANDLE_VALUE);
    if (w != INVALID_HANDLE_VALUE) CloseHandle(w);
    TempDir app;
    ASSERT_TRUE(sys::CopyHeldFile(sys::OwnExecutableHandle(), app / "setup.exe"));
    EXPECT_EQ(ReadFile(app / "setup.exe"), ReadFile(self));
}

} // namespace
