// The rules for stored names (archive/IlbFormat.h). A file of its own, so
// that UnzDll.dll, which needs only the device names, links nothing else.
#include "archive/IlbFormat.h"

#include <algorithm>
#include <cstring>

namespace ilb {

bool ValidStoredName(const std::string& name) {
    if (name.size() < kMinStoredName || name.size() > kMaxStoredName) return false;
    for (unsigned char c : name) {
        if (c < 32 || c == 127) return false;
        if (std::strchr("\\/:*?\"<>|", c)) return false;
    }
    // the installed name (after the four-character prefix) must be a real name
    std::string target = name.substr(4);
    if (std::all_of(target.begin(), target.end(), [](char c) { return c == '.' || c == ' '; }))
        return false;
    return true;
}

const char* const kSetupFileName = "setup.exe";
const char* const kUnzDllFileName = "UnzDll.dll";
const char* const kArchiveFileName = "qptinst.ilb";

namespace {
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool EqualsIgnoringCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

// "1".."9", "0", or a superscript 1, 2, 3: one ANSI byte (B9, B2, B3) or
// its two UTF-8 bytes (C2 B9, C2 B2, C2 B3).
bool PortDigit(const std::string& s) {
    auto superscript = [](unsigned char c) { return c == 0xB9 || c == 0xB2 || c == 0xB3; };
    if (s.size() == 1) return (s[0] >= '0' && s[0] <= '9') || superscript(s[0]);
    return s.size() == 2 && (unsigned char)s[0] == 0xC2 && superscript(s[1]);
}
} // namespace

bool ReservedDeviceName(const std::string& name) {
    // the device is named by the part before the first dot, blanks dropped
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* d : kDevices)
        if (EqualsIgnoringCase(stem, d)) return true;
    if (stem.size() < 4) return false;
    std::string port = stem.substr(0, 3);
    return (EqualsIgnoringCase(port, "COM") || EqualsIgnoringCase(port, "LPT")) &&
           PortDigit(stem.substr(3));
}

const char* NameProblemText(NameProblem p) {
    switch (p) {
    case NameProblem::None: return "installable";
    case NameProblem::Format:
        return "not a plain file name of 5 to 23 characters (no folders, no \\ / : * ? \" < > |)";
    case NameProblem::DeviceName: return "a Windows device name (CON, NUL, COM1, LPT1 ...)";
    case NameProblem::TrailingDotOrSpace: return "a name that ends with a dot or a blank (Windows drops them)";
    case NameProblem::SetupFile: return "the name of one of the setup's own files";
    }
    return "unknown";
}

NameProblem InstallableNameProblem(const std::string& storedName) {
    if (!ValidStoredName(storedName)) return NameProblem::Format;
    const std::string installed = storedName.substr(4);
    char last = storedName.back();  // the installed name ends the same way
    if (last == '.' || last == ' ') return NameProblem::TrailingDotOrSpace;
    for (const std::string& n : {storedName, installed}) {
        if (ReservedDeviceName(n)) return NameProblem::DeviceName;
        for (const char* own : {kSetupFileName, kUnzDllFileName, kArchiveFileName})
            if (EqualsIgnoringCase(n, own)) return NameProblem::SetupFile;
    }
    return NameProblem::None;
}

bool InstallableName(const std::string& storedName) {
    return InstallableNameProblem(storedName) == NameProblem::None;
}

} // namespace ilb
