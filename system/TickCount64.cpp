// The C runtime's thread library (winpthreads) reads the clock through
// GetTickCount64, which Windows XP does not have: imported directly, it
// would keep setup.exe and UnzDll.dll from starting there. This file
// defines the import slot the library calls through (__imp__GetTickCount64@0)
// itself, so the linker takes it instead of kernel32's import: the slot
// points at a function that calls kernel32's GetTickCount64 where the system
// has it, and otherwise counts the wraps of the 32-bit GetTickCount.
// Compiled into setup.exe and UnzDll.dll directly (not through a library),
// so it is linked before the thread library asks for the slot.
#include <windows.h>

#include <cstdint>

namespace {

typedef ULONGLONG(WINAPI* TickCount64Fn)();

// the 32-bit count extended by the wraps seen: high half wraps, low half
// the last count read, changed together
ULONGLONG WINAPI ExtendedTickCount() {
    static uint64_t state = 0;
    for (;;) {
        uint64_t old = __atomic_load_n(&state, __ATOMIC_ACQUIRE);
        uint32_t now = GetTickCount();
        uint64_t wraps = old >> 32;
        if (now < uint32_t(old)) ++wraps;
        uint64_t next = wraps << 32 | now;
        if (next == old ||
            __atomic_compare_exchange_n(&state, &old, next, false, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE))
            return next;
    }
}

ULONGLONG WINAPI FirstTickCount64();

} // namespace

extern "C" {
// the import slot: first call resolves, later calls go straight through
TickCount64Fn __imp__GetTickCount64 __asm__("__imp__GetTickCount64@0") = &FirstTickCount64;
}

namespace {

ULONGLONG WINAPI FirstTickCount64() {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    TickCount64Fn real = kernel ? reinterpret_cast<TickCount64Fn>(reinterpret_cast<void*>(
                                      GetProcAddress(kernel, "GetTickCount64")))
                                : nullptr;
    TickCount64Fn use = real ? real : &ExtendedTickCount;
    __atomic_store_n(&__imp__GetTickCount64, use, __ATOMIC_RELEASE);
    return use();
}

} // namespace
