// A stranger's library planted as "UnzDll.dll": it has the exports of the
// real one, answers every call with success, and leaves
// "<its own file name>.loaded" beside itself when any process loads it
// (tests/support/LoadMark.cpp).
#include <windows.h>

#include "unzdll/UnzDll.h"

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
