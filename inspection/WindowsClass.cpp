/*
 * Classifies version data for the "Windows system" row, and the first matching check wins.
 */
#include "inspection/Requirements.h"

namespace inspection {

std::string WindowsClass(const TOsVersion& v) {
    if (v.Platform == VER_PLATFORM_WIN32_NT && v.Major == 5 && v.Minor == 0)
        return "2000";
    if (v.Platform == VER_PLATFORM_WIN32_NT && v.Major == 5 && v.Minor == 1)
        return "XP";
    if (v.Platform == VER_PLATFORM_WIN32_NT && v.Major == 6 && v.Minor == 0 &&
        v.ProductType == VER_NT_WORKSTATION)
        return "Vista";
    // Catches 6.0 server and every 6.x or 7.x on any platform; 10.0 gives "other".
    if (v.Major == 6 || v.Major == 7)
        return "Win7";
    return "other";
}

} // namespace inspection
