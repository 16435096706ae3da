// Calling code of others that may fault. A component's registration entry
// point runs inside setup.exe; one that dereferences a bad pointer would
// otherwise end the whole install with the system's crash report (under Wine
// a crash dialog that nobody answers). The call is made under a structured
// exception frame of our own: a fault in it ends the call, not the program.
#pragma once
#include <windows.h>

namespace sys {

// Calls fn and stores its result in *result. Returns 0 when fn returned, or
// the code of the structured exception that ended it (0xC0000005 for an
// access violation ...); *result is then E_UNEXPECTED. Only for calls that
// own nothing of ours on the way (no C++ objects of the caller are unwound).
DWORD CallCatchingFaults(HRESULT(WINAPI* fn)(), HRESULT* result);

} // namespace sys
