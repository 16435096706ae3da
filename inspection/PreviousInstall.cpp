// Detection of an earlier installation from the "DisplayVersion" of the
// application's uninstall entry.
#include "inspection/PreviousInstall.h"

#include <cstdlib>

#include "inspection/RegistryRead.h"
#include "product/Names.h"
#include "system/Process.h"

namespace inspection {

namespace {
// The number at the start of text as strtol reads it (blanks, sign, digits;
// no digits gives 0).
int32_t StrtolNumber(const std::string& text) {
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}
} // namespace

std::string ReadInstalledVersion() {
    TRegKey key(product::kUninstallKey);
    if (!key.IsOpen())
        return std::string();
    std::string value;
    // A value of another type than a string means no usable earlier
    // installation, just as a missing one.
    if (sys::ReadRegString(key.Get(), product::kValueDisplayVersion, value) != sys::TRegRead::Ok)
        return std::string();
    return value;
}

bool ParseInstalledVersion(const std::string& text, TInstalledVersion& v) {
    v = TInstalledVersion{};
    if (text.size() < 5)
        return false;

    std::string rest;
    std::string::size_type dot = text.find('.');
    if (dot == std::string::npos) {
        v.Major = 0;
        rest = text;
    } else {
        v.Major = StrtolNumber(text.substr(0, dot));
        rest = text.substr(dot + 1);
    }
    if (rest.size() < 3)
        return false;

    std::string tail;
    dot = rest.find('.');
    if (dot == std::string::npos) {
        v.Minor = 0;
        tail = rest;
    } else {
        v.Minor = StrtolNumber(rest.substr(0, dot));
        tail = rest.substr(dot + 1);
    }
    if (tail.empty())
        return false;

    v.Build = StrtolNumber(tail);
    return v.Major != -1 && v.Minor != -1 && v.Build != -1;
}

} // namespace inspection
