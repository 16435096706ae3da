// The rules for stored names (format/IlbFormat.h). A file of its own, so
// that UnzDll.dll, which needs only the device names, links nothing else.
#include "format/IlbFormat.h"
#include "product/SetupFiles.h"

#include <algorithm>
#include <cstdint>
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

namespace {
// Unicode of the bytes 80..9F in code page 1252 (0: not defined there);
// the bytes A0..FF are U+00A0..U+00FF.
const uint16_t kHigh1252[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// the next code point of UTF-8 text at i (moved past it); false when the
// bytes there are not UTF-8
bool NextCodePoint(const std::string& s, size_t& i, uint32_t& cp) {
    unsigned char c = s[i];
    size_t n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
    if (n == 9 || i + n >= s.size() + (n ? 0 : 1)) return false;
    cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k <= n; ++k) {
        unsigned char t = s[i + k];
        if ((t & 0xC0) != 0x80) return false;
        cp = cp << 6 | (t & 0x3F);
    }
    static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
    return true;
}
} // namespace

bool StoredNameFromText(const std::string& utf8, std::string& bytes, std::string& offending) {
    bytes.clear();
    offending.clear();
    for (size_t i = 0; i < utf8.size();) {
        size_t start = i;
        uint32_t cp = 0;
        if (!NextCodePoint(utf8, i, cp)) {
            offending = "invalid UTF-8";
            return false;
        }
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            bytes += char(cp);
            continue;
        }
        const uint16_t* hit = std::find(kHigh1252, kHigh1252 + 32, uint16_t(cp));
        if (cp > 0xFFFF || hit == kHigh1252 + 32 || cp == 0) {
            offending = utf8.substr(start, i - start);
            return false;
        }
        bytes += char(0x80 + (hit - kHigh1252));
    }
    return true;
}

std::string StoredNameAsText(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x80 || c >= 0xA0) AppendUtf8(out, c);
        else AppendUtf8(out, kHigh1252[c - 0x80] ? kHigh1252[c - 0x80] : 0xFFFD);
    }
    return out;
}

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
        for (const char* own : {product::kSetupFile, product::kUnzDllFile, product::kArchiveFile})
            if (EqualsIgnoringCase(n, own)) return NameProblem::SetupFile;
    }
    return NameProblem::None;
}

bool InstallableName(const std::string& storedName) {
    return InstallableNameProblem(storedName) == NameProblem::None;
}

} // namespace ilb
