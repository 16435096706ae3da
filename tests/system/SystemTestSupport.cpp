/*
 * Test helpers for the system and configuration tests. They build Windows paths to fixture
 * libraries on drive Z: under FIXTURE_DIR, and make per-run folders under C:\cfgtest whose names
 * combine the process id and a per-process counter. They also read and write whole files through
 * the Win32 file calls, read and clear the registry keys under HKLM that fixture registrations
 * write, and check whether a module of a given full path is loaded.
 */
#include "SystemTestSupport.h"

namespace testsupport {

std::string Fixture(const std::string& folder, const std::string& file) {
    // For folder "a" and file "b.dll" this gives "Z:" + FIXTURE_DIR + "\a\b.dll" once the loop has
    // turned every forward slash into a backslash.
    std::string p = std::string("Z:") + FIXTURE_DIR + "/" + folder + "/" + file;
    for (char& c : p)
        if (c == '/')
            c = '\\';
    return p;
}

std::string FreshFolder(const std::string& name) {
    // Counts calls within this process, so two calls with the same name still get different
    // folders, while the process id keeps concurrent test processes apart.
    static int counter = 0;
    // Failure here, for example because C:\cfgtest already exists, is ignored; only the creation
    // of the run's own folder below decides the result.
    CreateDirectoryA("C:\\cfgtest", nullptr);
    std::string dir = "C:\\cfgtest\\" + name + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                      std::to_string(++counter);
    // An existing folder of that name counts as failure, so the caller never receives a folder
    // with old content.
    if (!CreateDirectoryA(dir.c_str(), nullptr))
        return "";
    return dir + "\\";
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WriteText(const std::string& path, const std::string& text) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = WriteFile(h, text.data(), (DWORD)text.size(), &written, nullptr);
    CloseHandle(h);
    // A short write counts as failure even when WriteFile itself succeeded.
    return ok && written == text.size();
}

std::string ReadText(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string text;
    char buf[4096];
    DWORD got = 0;
    // Reads until ReadFile fails or reports zero bytes, which marks the end of the file.
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0)
        text.append(buf, got);
    CloseHandle(h);
    return text;
}

bool Copy(const std::string& from, const std::string& to) {
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
}

int FixtureRegistrations(const std::string& file) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, ("Software\\CorvanaFixtures\\" + file).c_str(), 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return -1;
    // The count starts at zero, so a key that lacks the "Registered" value reads as zero
    // registrations rather than -1.
    DWORD count = 0, size = sizeof(count);
    RegQueryValueExA(key, "Registered", nullptr, nullptr, reinterpret_cast<BYTE*>(&count), &size);
    RegCloseKey(key);
    return (int)count;
}

void ClearFixtureRegistrations() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\CorvanaFixtures", 0, KEY_ALL_ACCESS,
                      &key) != ERROR_SUCCESS)
        return;
    char name[256];
    // Always takes index 0 because each deletion shifts the remaining subkeys down; the break
    // stops the loop when a deletion fails, since index 0 would otherwise name the same key
    // forever.
    while (RegEnumKeyA(key, 0, name, sizeof name) == ERROR_SUCCESS)
        if (RegDeleteKeyA(key, name) != ERROR_SUCCESS)
            break;
    RegCloseKey(key);
}

// Matches only a module loaded under exactly this path, and takes no reference on it.
bool Loaded(const std::string& path) { return GetModuleHandleA(path.c_str()) != nullptr; }

} // namespace testsupport
