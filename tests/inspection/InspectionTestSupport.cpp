// (the test support copies and deletes registry trees with the Vista functions:
// it runs under Wine only, not on XP)
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#include "InspectionTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

// Cuts the module path just after its last backslash, so the result keeps the trailing separator.
// If the path held no backslash, find_last_of gives npos, npos + 1 wraps to 0, and the result is
// an empty string.
std::string TestExeDir() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.find_last_of('\\') + 1);
}

namespace {
// Keeps the GetSystemDirectory contract. If the buffer is too small, it writes nothing and returns
// the size needed, terminator included. Otherwise it copies the terminator too and returns the
// length without it. Example: for "C:\x" (4 chars), size 4 returns 5 and writes nothing; size 5
// copies 5 bytes and returns 4.
UINT CopyDir(const std::string& dir, char* buffer, UINT size) {
    if (dir.size() + 1 > size)
        return static_cast<UINT>(dir.size() + 1);
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return static_cast<UINT>(dir.size());
}
} // namespace

// SystemDirFails is tested before SystemDir, so a failure wins even when a folder is set. Zero is
// the value GetSystemDirectory itself returns on failure.
UINT TFakeFigures::SystemDirectory(char* buffer, UINT size) {
    if (SystemDirFails)
        return 0;
    if (SystemDir.empty())
        return RealSystemFigures().SystemDirectory(buffer, size);
    return CopyDir(SystemDir, buffer, size);
}

// Always answers with the test folder; the other three figures are passed on to the real source.
UINT TTestSystemDir::TForwarding::SystemDirectory(char* buffer, UINT size) {
    return CopyDir(dir, buffer, size);
}

namespace {
// Wine serves its own built-in library for any path to a file named like one
// of them, version resource included, unless told to take the file itself.
const char* const kDirectXFiles[] = {"ddraw", "d3drg8x", "dplayx", "dinput",
                                     "d3d8",  "mpg2splt.ax", "dpnet", "d3d9"};
const char* const kWineOverrides = "Software\\Wine\\DllOverrides";

// Writes or removes one override value for each name in kDirectXFiles. If the key can neither be
// opened nor created, nothing changes and no test failure is recorded.
void PreferFilesOverWineBuiltins(bool prefer) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kWineOverrides, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return;
    for (const char* name : kDirectXFiles) {
        if (prefer)
            RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>("native"), 7);
        else
            RegDeleteValueA(key, name);
    }
    RegCloseKey(key);
}
} // namespace

// The overrides are set first, so version reads of files added later see those files. The loop
// starts at the tick count and counts up until a name is free. Example: temp "C:\T\" with tick 500
// tries "C:\T\inspsys500", then "C:\T\inspsys501".
TTestSystemDir::TTestSystemDir() {
    PreferFilesOverWineBuiltins(true);
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    for (unsigned n = GetTickCount();; ++n) {
        path_ = std::string(temp) + "inspsys" + std::to_string(n);
        if (CreateDirectoryA(path_.c_str(), nullptr))
            break;
        // Only "already exists" moves on to the next number. Any other error records a failure and
        // leaves path_ naming a folder that was never made.
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            ADD_FAILURE() << "cannot create " << path_;
            break;
        }
    }
    figures_.dir = path_;  // no trailing backslash, as GetSystemDirectory
    // The previous pointer is kept for the destructor. Nested guards and folders restore correctly
    // only when destroyed in reverse order of creation.
    saved_ = SystemFigures;
    SystemFigures = &figures_;
}

// Undoes the constructor in reverse order: the pointer first, then the overrides, then each
// recorded file. The folder goes last, because RemoveDirectoryA removes only an empty folder.
TTestSystemDir::~TTestSystemDir() {
    SystemFigures = saved_;
    PreferFilesOverWineBuiltins(false);
    for (const std::string& f : files_)
        DeleteFileA((path_ + "\\" + f).c_str());
    RemoveDirectoryA(path_.c_str());
}

void TTestSystemDir::AddFixture(const std::string& fixture, const std::string& file) {
    std::string from = TestExeDir() + "fixtures\\" + fixture + "\\" + file;
    std::string to = path_ + "\\" + file;
    // ASSERT_TRUE returns from this helper only, so a missing fixture is not recorded in files_
    // and the calling test goes on; the failure is still recorded.
    ASSERT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE)) << "fixture missing: " << from;
    files_.push_back(file);
}

void TTestSystemDir::AddPlainFile(const std::string& file, const std::string& content) {
    std::string to = path_ + "\\" + file;
    // CREATE_ALWAYS truncates an existing file. Adding the same name twice keeps the last content
    // and lists the name twice, so the second delete simply finds nothing.
    HANDLE h = CreateFileA(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(h);
    files_.push_back(file);
}

bool RegKeyExists(const std::string& path) {
    HKEY key = nullptr;
    // Opens for reading only, so probing never creates the key; any error opening it counts as
    // "missing".
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

namespace {
void SetValue(const std::string& path, const std::string& name, DWORD type, const void* data,
              DWORD size) {
    HKEY key = nullptr;
    // Creates missing parent keys as needed, so setting a value needs no earlier RegCreateKeyHKLM.
    // A failed ASSERT_EQ returns from this helper only, not from the test.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << path;
    EXPECT_EQ(RegSetValueExA(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(key);
}
} // namespace

void RegCreateKeyHKLM(const std::string& path) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << path;
    RegCloseKey(key);
}

void RegSetString(const std::string& path, const std::string& name, const std::string& value) {
    // The size counts the terminating zero, as REG_SZ data expects: "6.0000" is stored as 7 bytes.
    SetValue(path, name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

void RegSetDword(const std::string& path, const std::string& name, DWORD value) {
    SetValue(path, name, REG_DWORD, &value, sizeof value);
}

void RegSetBinary(const std::string& path, const std::string& name, const std::string& bytes) {
    // Stores the bytes as given, with no terminator: "6.0000" becomes six bytes of REG_BINARY
    // data.
    SetValue(path, name, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
}

void RegDeleteTreeHKLM(const std::string& path) {
    // Results of both calls are ignored, so a missing key is not an error and the same call serves
    // for both set-up and cleanup. The second call removes the key if the first one left it in
    // place.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, path.c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str());
}

void LetWineDxDiagAnswer() {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Drivers", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // One byte, only the terminator, is the explicitly empty driver list described in the header.
    RegSetValueExA(key, "Audio", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
    RegCloseKey(key);
}

namespace {
const char* const kProviderClass =
    "Software\\Classes\\CLSID\\{A65B8071-3BFE-4213-9A5B-491DA4461CA7}";
// The backup lives under a test-only branch, so the destructor can copy it back and then drop that
// whole branch.
const char* const kProviderBackup = "Software\\CorvanaTests\\DxDiagProviderClass";

// Returns true only when the source opens, the target is created or opened, and RegCopyTreeA
// succeeds. The target key can be left created even when the copy fails.
bool CopyTreeHKLM(const char* from, const char* to) {
    HKEY source = nullptr, target = nullptr;
    bool ok = false;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, from, 0, KEY_READ, &source) == ERROR_SUCCESS) {
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, to, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &target, nullptr) == ERROR_SUCCESS) {
            ok = RegCopyTreeA(source, nullptr, target) == ERROR_SUCCESS;
            RegCloseKey(target);
        }
        RegCloseKey(source);
    }
    return ok;
}
} // namespace

TDxDiagProviderRemoved::TDxDiagProviderRemoved() {
    // removed_ is taken from a fresh check rather than from the delete's result, so it is true
    // only if the key is really gone. If saved_ is false, no backup exists and the destructor
    // restores nothing.
    saved_ = CopyTreeHKLM(kProviderClass, kProviderBackup);
    RegDeleteTreeHKLM(kProviderClass);
    removed_ = !RegKeyExists(kProviderClass);
}

TDxDiagProviderRemoved::~TDxDiagProviderRemoved() {
    // Restores only from a backup that was made. The whole test branch is dropped only after the
    // copy back succeeded, so a failed restore keeps the backup.
    if (saved_ && CopyTreeHKLM(kProviderBackup, kProviderClass))
        RegDeleteTreeHKLM("Software\\CorvanaTests");
}
