// A stand-in for the codec pack's installer: notes where it was started
// (its working directory) in C:\pack-ran.txt and ends with exit code 0.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char dir[MAX_PATH] = "";
    DWORD n = GetCurrentDirectoryA(MAX_PATH, dir);
    HANDLE f = CreateFileA("C:\\pack-ran.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(f, dir, n, &written, nullptr);
        CloseHandle(f);
    }
    return 0;
}
