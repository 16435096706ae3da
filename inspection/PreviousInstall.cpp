// Detection of an earlier installation from the "DisplayVersion" of the
// application's uninstall entry.
#include <cstdlib>
#include <string>

#include "inspection/RegistryRead.h"
#include "wizard/TM.h"

namespace {
const char* const kAppUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvana II";

// The number at the start of text as strtol reads it (blanks, sign, digits;
// no digits gives 0).
int32_t LeadingNumber(const std::string& text) {
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}
} // namespace

bool TM::ParseInstalledVersion() {
    PrevMajor = PrevMinor = PrevBuild = -1;
    if (PrevVersion.size() < 5)
        return false;

    std::string rest;
    std::string::size_type dot = PrevVersion.find('.');
    if (dot == std::string::npos) {
        PrevMajor = 0;
        rest = PrevVersion;
    } else {
        PrevMajor = LeadingNumber(PrevVersion.substr(0, dot));
        rest = PrevVersion.substr(dot + 1);
    }
    if (rest.size() < 3)
        return false;

    std::string tail;
    dot = rest.find('.');
    if (dot == std::string::npos) {
        PrevMinor = 0;
        tail = rest;
    } else {
        PrevMinor = LeadingNumber(rest.substr(0, dot));
        tail = rest.substr(dot + 1);
    }
    if (tail.empty())
        return false;

    PrevBuild = LeadingNumber(tail);
    return PrevMajor != -1 && PrevMinor != -1 && PrevBuild != -1;
}

bool TM::DetectPreviousInstallation() {
    PrevVersion.clear();
    {
        TRegKey key(kAppUninstallKey);
        if (key.IsOpen()) {
            std::string value;
            // A value of another type than a string means no usable earlier
            // installation, just as a missing one.
            if (key.ReadString("DisplayVersion", value) == TRegKey::TRead::Ok)
                PrevVersion = value;
        }
    }
    if (PrevVersion.empty())
        return false;

    ParseInstalledVersion();
    Label24->SetCaption(Label24->Caption() + PrevVersion);
    Label24->SetVisible(true);
    PrevInstalled = true;
    return true;
}
