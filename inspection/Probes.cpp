// The software probes of THelp: DirectX as a display text, the version of
// Internet Explorer and the presence of the K-Lite Codec Pack.
#include <cstring>

#include "inspection/DirectX.h"
#include "inspection/RegistryRead.h"
#include "inspection/THelp.h"

namespace {
const char* const kIEVersionKey = "Software\\Microsoft\\Internet Explorer\\Version Vector";
const char* const kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
} // namespace

void THelp::DirectXText(int32_t& major, std::string& text) {
    DWORD packed = 0;
    char buffer[10] = {};
    if (FAILED(GetDirectXVersion(&packed, buffer, sizeof buffer))) {
        text = "unknown";
        major = 0;
    } else if (packed == 0) {
        text = "not installed ?";
        major = 0;
    } else {
        major = static_cast<int32_t>(packed >> 16);
        text = buffer;
    }
}

void THelp::IEVersion(int32_t& major, std::string& text) {
    text = "unknown";
    major = 0;
    TRegKey key(kIEVersionKey);
    if (!key.IsOpen())
        return;
    std::string value;
    TRegKey::TRead read = key.ReadString("IE", value);
    if (read != TRegKey::TRead::Ok && read != TRegKey::TRead::Missing)
        return;  // unreadable value: keep "unknown" and 0
    text = value;
    // Only the first character counts; the empty text gives its terminating
    // zero, 0 - '0'.
    major = static_cast<unsigned char>(text.c_str()[0]) - '0';
}

int THelp::KLiteInstalled() {
    TRegKey key(kUninstallKey);
    if (!key.IsOpen())
        return 0;
    for (const std::string& name : key.SubkeyNames())
        if (name.find("KLiteCodecPack") != std::string::npos)
            return 1;
    return 0;
}
