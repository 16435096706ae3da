/*
 * Helpers for the end-to-end tests: a new empty folder per call under C:\e2e, copying files into
 * it under their base names, and pointing the current user's Internet settings at a local proxy.
 * The folder FreshFolder returns ends in a backslash, which CopyInto relies on when it appends
 * each base name.
 */
#include "E2eSupport.h"

#include <windows.h>

namespace e2e {

std::string FreshFolder(const std::string& name) {
    static int counter = 0;
    for (int tries = 0; tries < 100; ++tries) {
        std::string dir = "C:\\e2e\\" + name + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                          std::to_string(++counter) + "\\";
        // An existing path is skipped and the next counter value is tried; after 100 such tries
        // the empty string is returned.
        if (GetFileAttributesW(Widen(dir).c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        if (MakeDirs(dir)) return dir;
    }
    return std::string();
}

std::string BaseName(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool CopyInto(const std::vector<std::string>& files, const std::string& folder,
              std::string* error) {
    for (const std::string& f : files)
        if (!CopyFileTo(f, folder + BaseName(f), error)) return false;
    return true;
}

bool UseProxy(int port) {
    HKEY k;
    if (RegCreateKeyExA(HKEY_CURRENT_USER,
                        "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0,
                        nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr) != ERROR_SUCCESS)
        return false;
    DWORD on = 1;
    std::string server = "127.0.0.1:" + std::to_string(port);
    // The REG_SZ size counts the terminating zero.
    bool ok = RegSetValueExA(k, "ProxyEnable", 0, REG_DWORD, (const BYTE*)&on, sizeof on) ==
                  ERROR_SUCCESS &&
              RegSetValueExA(k, "ProxyServer", 0, REG_SZ, (const BYTE*)server.c_str(),
                             (DWORD)server.size() + 1) == ERROR_SUCCESS;
    RegCloseKey(k);
    return ok;
}

} // namespace e2e
