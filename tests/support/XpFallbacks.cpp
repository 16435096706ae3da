// Linked into a test program, CORVANA_XP_FALLBACKS=1 in the environment runs
// the whole program on the fallbacks Windows XP takes instead of the
// functions newer than XP (system/NewerApi.h). It is switched before main,
// so before any lock is made.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "system/NewerApi.h"

namespace {

const bool kSwitched = [] {
    char value[8] = {};
    if (GetEnvironmentVariableA("CORVANA_XP_FALLBACKS", value, sizeof value) == 0 ||
        value[0] != '1')
        return false;
    sys::UseXpFallbacksForTesting(true);
    if (sys::HasNewerApi() || sys::SlimLocks()) {
        std::fprintf(stderr, "the XP fallbacks could not be switched on\n");
        std::exit(3);
    }
    std::fprintf(stderr, "running on the XP fallbacks\n");
    return true;
}();

} // namespace
