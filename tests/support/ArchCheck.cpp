// Every Windows test program checks, before anything else runs, that it runs
// in the prefix kind its test claims: CORVANA_WINEARCH=win64 (set by the test
// harness) means a 32-bit process under WoW64 on 64-bit Windows, win32 a
// process on 32-bit Windows. A case named win64.* that quietly ran in the
// 32-bit prefix would test nothing of what it says, so the program stops.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

bool RunsUnderWow64() {
    using IsWow64Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
    auto isWow64 = reinterpret_cast<IsWow64Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsWow64Process")));
    BOOL wow = FALSE;
    if (isWow64 == nullptr || !isWow64(GetCurrentProcess(), &wow)) return false;
    return wow != FALSE;
}

struct PrefixKindCheck {
    PrefixKindCheck() {
        char claim[16] = "";
        DWORD n = GetEnvironmentVariableA("CORVANA_WINEARCH", claim, sizeof claim);
        if (n == 0 || n >= sizeof claim) return;  // started by hand: no claim to check
        const bool wants64 = std::strcmp(claim, "win64") == 0;
        if (!wants64 && std::strcmp(claim, "win32") != 0) {
            std::fprintf(stderr, "prefix check: CORVANA_WINEARCH is \"%s\", not win32 or win64\n", claim);
            std::fflush(stderr);
            ExitProcess(3);
        }
        const bool is64 = RunsUnderWow64();
        if (is64 != wants64) {
            std::fprintf(stderr,
                         "prefix check: the test claims CORVANA_WINEARCH=%s but IsWow64Process says %s\n",
                         claim, is64 ? "TRUE (64-bit Windows)" : "FALSE (32-bit Windows)");
            std::fflush(stderr);
            ExitProcess(3);
        }
    }
};

const PrefixKindCheck check;

}  // namespace
