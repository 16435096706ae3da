// The counter-example for the import check: a program that imports a
// function newer than Windows XP directly, as setup.exe must not.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#include <windows.h>

int main() {
    wchar_t path[MAX_PATH];
    return GetFinalPathNameByHandleW(GetStdHandle(STD_OUTPUT_HANDLE), path, MAX_PATH, 0) ? 0 : 1;
}
