// A stranger's library planted as "UnzDll.dll": it has the exports of the
// real one, answers every call with success, and leaves
// "<its own file name>.loaded" beside itself when any process loads it.
#include <windows.h>

#include <cstring>

#include "unzdll/UnzDll.h"

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        char path[MAX_PATH + 16];
        DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
        if (n > 0 && n < MAX_PATH) {
            std::strcpy(path + n, ".loaded");
            HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        }
    }
    return TRUE;
}

extern "C" {
int UNZ_API UnzVersion(void) { return 2; }
int UNZ_API UnzList(const char*, UnzListProc, void*) { return 1; }
int UNZ_API UnzExtractOne(const char*, const char*, const char*, const char*, unsigned) {
    return UNZ_OK;
}
int UNZ_API UnzExtractAll(const char*, const char*, const char*, unsigned, UnzProgressProc,
                          UnzMessageProc, void*) {
    return 1;
}
int UNZ_API UnzCopyFile(const char*, const char*) { return UNZ_OK; }
}
