/*
 * Decides whether a name that came from the network may be used as the pack installer's file name,
 * and parses the information file's size. CheckPackName applies its rules in a fixed order, and
 * the first rule that fails gives the result. So "CON.exe" passes every earlier rule and returns
 * pnDeviceName.
 */
#include "download/PackName.h"

#include <cctype>

#include "product/SetupFiles.h"

namespace dl {

const char* const kSetupOwnFiles[4] = {product::kSetupFile, product::kUnzDllFile,
                                       product::kArchiveFile, product::kDownloadTemp};

namespace {

std::string Lower(const std::string& s) {
    std::string out(s);
    for (char& c : out)
        c = (char)std::tolower((unsigned char)c);
    return out;
}

// The u < 128 test keeps std::isalnum from accepting letters of a locale's upper half.
bool Allowed(char c) {
    unsigned char u = (unsigned char)c;
    return (u < 128 && std::isalnum(u)) || c == ' ' || c == '.' || c == '_' || c == '-' ||
           c == '+' || c == '(' || c == ')';
}

} // namespace

TPackNameCheck CheckPackName(const std::string& name) {
    if (name.empty())
        return pnEmpty;
    if (name.size() > kMaxPackNameLength)
        return pnTooLong;
    for (char c : name)
        if (!Allowed(c))
            return pnBadCharacter;
    if (name.front() == '.' || name.front() == ' ' || name.back() == '.' || name.back() == ' ')
        return pnDotOrSpaceEnd;
    std::string lower = Lower(name);
    for (const char* own : kSetupOwnFiles)
        if (lower == Lower(own))
            return pnSetupFile;
    // The size test needs at least one character before ".exe", so ".exe" alone is refused.
    if (lower.size() < 5 || lower.compare(lower.size() - 4, 4, ".exe") != 0)
        return pnNotExe;
    // the part before the first dot names a device for any extension
    std::string base = lower.substr(0, lower.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    static const char* const kDevices[] = {"con", "prn", "aux", "nul", "clock$"};
    for (const char* d : kDevices)
        if (base == d)
            return pnDeviceName;
    // This matches "com0" to "com9" and "lpt0" to "lpt9".
    if (base.size() == 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0) &&
        base[3] >= '0' && base[3] <= '9')
        return pnDeviceName;
    return pnOk;
}

int32_t ParseInfoSize(const std::string& s) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    if (i == s.size())
        return -1;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        v = v * 10 + (s[i] - '0');
        // Checking after each digit keeps v small. 0x80000000 is let through only so that
        // "-2147483648" parses; "+2147483648" then fails the check below.
        if (v > 0x80000000LL)
            return -1;
    }
    v = negative ? -v : v;
    if (v > 0x7FFFFFFFLL)
        return -1;
    return (int32_t)v;
}

} // namespace dl
