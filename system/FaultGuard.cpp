#include "system/FaultGuard.h"

#include <excpt.h>
#include <intrin.h>
#include <setjmp.h>

namespace sys {

namespace {

// One structured exception registration, as the system chains them through
// fs:0 on i686. It lies on the stack of the call it guards.
struct TRegistration {
    TRegistration* prev;
    EXCEPTION_DISPOSITION(__cdecl* handler)(EXCEPTION_RECORD*, void*, CONTEXT*, void*);
};

thread_local jmp_buf* t_landing = nullptr;
thread_local DWORD t_code = 0;

EXCEPTION_DISPOSITION __cdecl FaultHandler(EXCEPTION_RECORD* record, void*, CONTEXT*, void*) {
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;
    t_code = record->ExceptionCode;
    // back to the setjmp below; the C library's longjmp unwinds the
    // registrations made since, ours among them
    longjmp(*t_landing, 1);
}

} // namespace

DWORD CallCatchingFaults(HRESULT(WINAPI* fn)(), HRESULT* result) {
    jmp_buf landing;
    jmp_buf* outer = t_landing;
    t_landing = &landing;
    t_code = 0;
    volatile HRESULT hr = E_UNEXPECTED;
    TRegistration reg;
    if (setjmp(landing) == 0) {
        reg.prev = reinterpret_cast<TRegistration*>(__readfsdword(0));
        reg.handler = FaultHandler;
        __writefsdword(0, reinterpret_cast<DWORD>(&reg));
        hr = fn();
        __writefsdword(0, reinterpret_cast<DWORD>(reg.prev));
    }
    t_landing = outer;
    *result = hr;
    return t_code;
}

} // namespace sys
