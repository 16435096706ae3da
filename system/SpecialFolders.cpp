#include "system/SpecialFolders.h"

#include <windows.h>
#include <shlobj.h>
#include <wrl/client.h>

std::string GetSpecialFolder(int Csidl) {
    std::string result;
    // the shell's task allocator frees the item list the lookup hands out
    Microsoft::WRL::ComPtr<IMalloc> malloc;
    if (FAILED(SHGetMalloc(&malloc)) || !malloc) return result;
    LPITEMIDLIST items = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, Csidl, &items)) || !items) return result;
    char path[MAX_PATH] = {};
    if (SHGetPathFromIDListA(items, path)) result = path;
    malloc->Free(items);
    return result;
}
