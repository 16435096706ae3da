// Stands in for a program an attacker plants (cmd.exe, ping.exe ...): if it
// ever runs, it leaves C:\planted-ran-<its file name>.txt behind.
#include <windows.h>

#include <string>

int main() {
    char self[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string name(self, n);
    name = name.substr(name.find_last_of('\\') + 1);
    std::string marker = "C:\\planted-ran-" + name + ".txt";
    HANDLE f = CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    return 0;
}
