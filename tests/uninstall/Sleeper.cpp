// Stands in for a running setup.exe. With the name of an event on its
// command line it runs until that event is set (at most a minute), then ends
// with 0 (2 when there is no such event, 4 when the minute has passed); with
// a number it runs that many milliseconds and ends with 0.
#include <windows.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const char* arg = argc > 1 ? argv[1] : "1000";
    if (std::strspn(arg, "0123456789") == std::strlen(arg)) {
        Sleep((DWORD)std::atoi(arg));
        return 0;
    }
    HANDLE stop = OpenEventA(SYNCHRONIZE, FALSE, arg);
    if (!stop)
        return 2;
    DWORD r = WaitForSingleObject(stop, 60000);
    CloseHandle(stop);
    return r == WAIT_OBJECT_0 ? 0 : 4;
}
