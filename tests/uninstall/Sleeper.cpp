// Stands in for a running setup.exe: runs until the event named on its
// command line is set (at most a minute), then ends with 0; 2 without a
// name, 3 when there is no such event, 4 when the minute has passed.
#include <windows.h>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    HANDLE stop = OpenEventA(SYNCHRONIZE, FALSE, argv[1]);
    if (!stop)
        return 3;
    DWORD r = WaitForSingleObject(stop, 60000);
    CloseHandle(stop);
    return r == WAIT_OBJECT_0 ? 0 : 4;
}
