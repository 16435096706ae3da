/*
 * Narrows where the loader looks for libraries: RestrictDllSearchPath removes the current
 * directory and, where SetDefaultDllDirectories exists, limits the default search to the system
 * directory, recording that in g_defaultDirsSet. LoadLibraryFullPath then picks its load flags
 * from that flag, so it relies on the restriction having run first.
 */
#include "system/SafeLoad.h"

#include <cctype>

#ifndef LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR
#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x00000100
#endif
#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

namespace {

// SetDefaultDllDirectories exists from Windows 7 with KB2533623 on; older
// systems fall back to SetDllDirectory, which at least drops the current
// directory from the search.
bool g_defaultDirsSet = false;

bool IsAbsolute(const std::string& p) {
    // Accepts a drive path such as "C:\x" or a UNC path such as "\\server\share"; "C:x" and "\x"
    // depend on a current folder or drive and are rejected.
    if (p.size() >= 3 && std::isalpha((unsigned char)p[0]) && p[1] == ':' &&
        (p[2] == '\\' || p[2] == '/'))
        return true;
    return p.size() >= 2 && (p[0] == '\\' || p[0] == '/') && (p[1] == '\\' || p[1] == '/');
}

} // namespace

void RestrictDllSearchPath() {
    SetDllDirectoryA("");
    HMODULE k32 = GetModuleHandleA("kernel32.dll");
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        k32 ? GetProcAddress(k32, "SetDefaultDllDirectories") : nullptr);
    if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32))
        g_defaultDirsSet = true;
}

HMODULE LoadLibraryFullPath(const std::string& fullPath) {
    if (!IsAbsolute(fullPath)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (g_defaultDirsSet)
        return LoadLibraryExA(fullPath.c_str(), nullptr,
                              LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Without the newer flags, the altered search order looks for the library's dependencies in
    // its own folder first.
    return LoadLibraryExA(fullPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
