#include "system/SpecialFolders.h"

#include <windows.h>
#include <shlobj.h>

std::string GetSpecialFolder(int Csidl) {
    std::string result;
    IMalloc* malloc = nullptr;
    if (FAILED(SHGetMalloc(&malloc)) || !malloc)
        return result;
    LPITEMIDLIST pidl = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, Csidl, &pidl)) || !pidl) {
        malloc->Release();
        return result;
    }
    char path[MAX_PATH] = {};
    if (SHGetPathFromIDListA(pidl, path))
        result = path;
    malloc->Free(pidl);
    malloc->Release();
    return result;
}
