// The software probes of THelp: DirectX as a display text, the version of
// Internet Explorer and the presence of the K-Lite Codec Pack.
#include <cstring>

#include "inspection/DirectX.h"
#include "inspection/RegistryRead.h"
#include "inspection/THelp.h"
#include "system/Process.h"

namespace inspection {
namespace {
const char* const kIEVersionKey = "Software\\Microsoft\\Internet Explorer\\Version Vector";
// the system's list of programs, where the codec pack has its entry
const char* const kProgramsListKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
} // namespace
} // namespace inspection

int32_t LeadingDecimal(const std::string& text) {
    // "11.0000" is Internet Explorer 11: the whole leading number counts, not
    // its first digit. No leading digit (the empty text among them) gives 0.
    int32_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        if (n > 100000)
            break;   // far beyond any version; no overflow
        n = n * 10 + (c - '0');
    }
    return n;
}

void THelp::DirectXText(int32_t& major, std::string& text) {
    DWORD packed = 0;
    char buffer[10] = {};
    if (FAILED(inspection::GetDirectXVersion(&packed, buffer, sizeof buffer))) {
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
    inspection::TRegKey key(inspection::kIEVersionKey);
    if (!key.IsOpen())
        return;
    std::string value;
    const sys::TRegRead read = sys::ReadRegString(key.Get(), "IE", value);
    if (read != sys::TRegRead::Ok && read != sys::TRegRead::Missing)
        return;  // unreadable value: keep "unknown" and 0
    text = value;
    major = LeadingDecimal(text);
}

int THelp::KLiteInstalled() {
    inspection::TRegKey key(inspection::kProgramsListKey);
    if (!key.IsOpen())
        return 0;
    for (const std::string& name : key.SubkeyNames())
        if (name.find("KLiteCodecPack") != std::string::npos)
            return 1;
    return 0;
}
