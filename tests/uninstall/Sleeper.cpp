// Stands in for a running setup.exe: waits the given milliseconds, then ends.
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
    Sleep(argc > 1 ? (DWORD)std::atoi(argv[1]) : 1000);
    return 0;
}
