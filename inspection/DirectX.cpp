/*
 * Finds the installed DirectX version as major, minor and letter, first from the DxDiag COM
 * provider's system-info container and, when that fails, from the file versions of system-folder
 * files checked against a table of thresholds. GetDirectXVersion clears its outputs, tries
 * QueryDirectXByDiagnostics, then QueryDirectXByFileVersions, and hands the result to
 * FormatDirectXVersion, which packs it into one number and writes text such as "8.1a". Versions
 * are 64-bit values of four 16-bit parts, built by MakeVersion64 or read by ReadFileVersion, and
 * ordered by CompareVersion64.
 */
#include "inspection/DirectX.h"

#include <dxdiag.h>
#include <wrl/client.h>
#include <oleauto.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "inspection/SystemFigures.h"

namespace inspection {

namespace {

// {A65B8071-3BFE-4213-9A5B-491DA4461CA7}
const CLSID kClsidDxDiagProvider = {
    0xA65B8071, 0x3BFE, 0x4213, {0x9A, 0x5B, 0x49, 0x1D, 0xA4, 0x46, 0x1C, 0xA7}};
// {9C6B4CB0-23F8-49CC-A3ED-45A55000A6D2}
const IID kIidDxDiagProvider = {
    0x9C6B4CB0, 0x23F8, 0x49CC, {0xA3, 0xED, 0x45, 0xA5, 0x50, 0x00, 0xA6, 0xD2}};

// True only when GetProp succeeds and the value is a 32-bit unsigned VARIANT; otherwise `out` is
// left as it was. VariantClear releases whatever GetProp stored, even on a type mismatch.
bool ReadUi4(IDxDiagContainer* container, const wchar_t* name, DWORD& out) {
    VARIANT var;
    VariantInit(&var);
    HRESULT hr = container->GetProp(name, &var);
    bool ok = SUCCEEDED(hr) && var.vt == VT_UI4;
    if (ok)
        out = var.ulVal;
    VariantClear(&var);
    return ok;
}

// Converts the BSTR to the ANSI code page in a zeroed 10-byte buffer and keeps only its first
// character, so an empty string or a failed conversion gives '\0'.
bool ReadLetter(IDxDiagContainer* container, const wchar_t* name, char& out) {
    VARIANT var;
    VariantInit(&var);
    HRESULT hr = container->GetProp(name, &var);
    bool ok = SUCCEEDED(hr) && var.vt == VT_BSTR && var.bstrVal != nullptr;
    if (ok) {
        char ansi[10] = {};
        WideCharToMultiByte(CP_ACP, 0, var.bstrVal, -1, ansi, sizeof ansi, nullptr, nullptr);
        out = ansi[0];
    }
    VariantClear(&var);
    return ok;
}

// One rule of the file table. Rules with two thresholds choose by the first
// part of the file's own version (4 or 5); any other first part fails them.
struct TFileRule {
    // A file name looked up in the system folder.
    const char* file;
    ULONGLONG threshold4;   // the only threshold of a one-threshold rule
    ULONGLONG threshold5;   // 0: one-threshold rule
    // The DirectX version the rule reports when it matches.
    DWORD major, minor;
    char letter;
};

// Example: ddraw.dll at 5.1.2258.400 has first part 5, so threshold5 applies and it matches;
// ddraw.dll at 6.x fails that rule. One-threshold rules ignore the first part, so mpg2splt.ax is
// compared straight against 6.3.1.885.
bool RuleMatches(const TFileRule& rule, ULONGLONG version) {
    ULONGLONG threshold = rule.threshold4;
    if (rule.threshold5 != 0) {
        WORD first = static_cast<WORD>(version >> 48);
        if (first == 4)
            threshold = rule.threshold4;
        else if (first == 5)
            threshold = rule.threshold5;
        else
            return false;
    }
    return CompareVersion64(version, threshold) >= 0;
}

} // namespace

ULONGLONG MakeVersion64(WORD a, WORD b, WORD c, WORD d) {
    return (static_cast<ULONGLONG>(a) << 48) | (static_cast<ULONGLONG>(b) << 32) |
           (static_cast<ULONGLONG>(c) << 16) | static_cast<ULONGLONG>(d);
}

// Compares the first two parts (high 32 bits), then the last two, which orders the values as plain
// unsigned numbers; returns -1, 0 or 1.
int CompareVersion64(ULONGLONG first, ULONGLONG second) {
    DWORD firstHigh = static_cast<DWORD>(first >> 32), secondHigh = static_cast<DWORD>(second >> 32);
    DWORD firstLow = static_cast<DWORD>(first), secondLow = static_cast<DWORD>(second);
    if (firstHigh != secondHigh)
        return firstHigh > secondHigh ? 1 : -1;
    if (firstLow != secondLow)
        return firstLow > secondLow ? 1 : -1;
    return 0;
}

// On any failure *version is left untouched. dwFileVersionMS holds the first two parts and
// dwFileVersionLS the last two, the same layout MakeVersion64 builds.
HRESULT ReadFileVersion(const char* path, ULONGLONG* version) {
    if (path == nullptr || version == nullptr)
        return E_INVALIDARG;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0)
        return E_FAIL;
    void* block = std::malloc(size);
    if (block == nullptr)
        return E_OUTOFMEMORY;
    HRESULT result = E_FAIL;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    if (GetFileVersionInfoA(path, 0, size, block) &&
        VerQueryValueA(block, "\\", reinterpret_cast<void**>(&info), &infoSize) &&
        info != nullptr && infoSize >= sizeof(VS_FIXEDFILEINFO)) {
        *version = (static_cast<ULONGLONG>(info->dwFileVersionMS) << 32) | info->dwFileVersionLS;
        result = 0;
    }
    std::free(block);
    return result;
}

HRESULT QueryDirectXFromProvider(IDxDiagProvider* provider, DWORD* major, DWORD* minor,
                                 char* letter) {
    if (provider == nullptr)
        return E_FAIL;
    DXDIAG_INIT_PARAMS params{};
    params.dwSize = sizeof params;                       // 16
    params.dwDxDiagHeaderVersion = DXDIAG_DX9_SDK_VERSION; // 111
    params.bAllowWHQLChecks = FALSE;
    params.pReserved = nullptr;
    // Initialize must succeed before the root container can be asked for.
    if (FAILED(provider->Initialize(&params)))
        return E_FAIL;

    Microsoft::WRL::ComPtr<IDxDiagContainer> root, systemInfo;
    if (FAILED(provider->GetRootContainer(&root)) || root == nullptr)
        return E_FAIL;
    if (FAILED(root->GetChildContainer(L"DxDiag_SystemInfo", &systemInfo)) ||
        systemInfo == nullptr)
        return E_FAIL;

    DWORD foundMajor = 0, foundMinor = 0;
    char foundLetter = ' ';
    bool gotMajor = ReadUi4(systemInfo.Get(), L"dwDirectXVersionMajor", foundMajor);
    bool gotMinor = ReadUi4(systemInfo.Get(), L"dwDirectXVersionMinor", foundMinor);
    bool gotLetter = ReadLetter(systemInfo.Get(), L"szDirectXVersionLetter", foundLetter);

    // All three properties must be read; the outputs are written only on full success.
    if (!(gotMajor && gotMinor && gotLetter))
        return E_FAIL;
    if (major)
        *major = foundMajor;
    if (minor)
        *minor = foundMinor;
    if (letter)
        *letter = foundLetter;
    return 0;
}

HRESULT QueryDirectXByDiagnostics(DWORD* major, DWORD* minor, char* letter) {
    // Already initialised (the form's apartment) counts as success and is
    // balanced as well.
    bool uninitialise = SUCCEEDED(CoInitialize(nullptr));
    HRESULT result = E_FAIL;
    {
        Microsoft::WRL::ComPtr<IDxDiagProvider> provider;
        // A null provider despite a success code is treated as failure.
        if (SUCCEEDED(CoCreateInstance(kClsidDxDiagProvider, nullptr, CLSCTX_INPROC_SERVER,
                                       kIidDxDiagProvider,
                                       reinterpret_cast<void**>(provider.GetAddressOf()))) &&
            provider != nullptr)
            result = QueryDirectXFromProvider(provider.Get(), major, minor, letter);
    }   // released before COM is uninitialised
    if (uninitialise)
        CoUninitialize();
    return result;
}

HRESULT QueryDirectXByFileVersions(DWORD* major, DWORD* minor, char* letter) {
    static const TFileRule rules[] = {
        {"ddraw.dll", MakeVersion64(4, 2, 0, 95), 0, 1, 0, ' '},
        {"ddraw.dll", MakeVersion64(4, 3, 0, 1096), 0, 2, 0, ' '},
        {"ddraw.dll", MakeVersion64(4, 4, 0, 68), 0, 3, 0, ' '},
        {"d3drg8x.dll", MakeVersion64(4, 4, 0, 70), 0, 3, 0, 'a'},
        {"ddraw.dll", MakeVersion64(4, 5, 0, 155), 0, 5, 0, ' '},
        {"ddraw.dll", MakeVersion64(4, 6, 0, 318), 0, 6, 0, ' '},
        {"ddraw.dll", MakeVersion64(4, 6, 0, 436), 0, 6, 1, ' '},
        {"dplayx.dll", MakeVersion64(4, 6, 3, 518), 0, 6, 1, 'a'},
        {"ddraw.dll", MakeVersion64(4, 7, 0, 700), 0, 7, 0, ' '},
        {"dinput.dll", MakeVersion64(4, 7, 0, 716), 0, 7, 0, 'a'},
        {"ddraw.dll", MakeVersion64(4, 8, 0, 400), MakeVersion64(5, 1, 2258, 400), 8, 0, ' '},
        {"d3d8.dll", MakeVersion64(4, 8, 1, 881), MakeVersion64(5, 1, 2600, 881), 8, 1, ' '},
        {"d3d8.dll", MakeVersion64(4, 8, 1, 901), MakeVersion64(5, 1, 2600, 901), 8, 1, 'a'},
        {"mpg2splt.ax", MakeVersion64(6, 3, 1, 885), 0, 8, 1, 'b'},
        {"dpnet.dll", MakeVersion64(4, 9, 0, 134), MakeVersion64(5, 2, 3677, 134), 8, 2, ' '},
        {"d3d9.dll", 0, 0, 9, 0, ' '},  // any readable version
    };

    DWORD foundMajor = 0, foundMinor = 0;
    char foundLetter = ' ';
    char systemDir[MAX_PATH] = {};
    UINT length = SystemFigures->SystemDirectory(systemDir, MAX_PATH);
    // A length of 0, or one that would fill the buffer, is not used, and no file is read.
    if (length != 0 && length < MAX_PATH) {
        for (const TFileRule& rule : rules) {
            std::string path = std::string(systemDir) + "\\" + rule.file;
            ULONGLONG version = 0;
            if (SUCCEEDED(ReadFileVersion(path.c_str(), &version)) && RuleMatches(rule, version)) {
                foundMajor = rule.major;
                foundMinor = rule.minor;
                foundLetter = rule.letter;
            }
        }
    }
    if (major)
        *major = foundMajor;
    if (minor)
        *minor = foundMinor;
    if (letter)
        *letter = foundLetter;
    return 0;
}

// The letter is lowered first, so 'A' and 'a' both count as 1 and a blank counts as 0. Example:
// 8.1a packs as (8 * 256 + 1) * 256 + 1 = 524545, i.e. 0x080101.
void FormatDirectXVersion(DWORD major, DWORD minor, char letter, DWORD* packed, char* text,
                          int textLength) {
    letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    if (packed) {
        DWORD letterNumber = (letter >= 'a' && letter <= 'z') ? DWORD(letter - 'a' + 1) : 0;
        *packed = ((major * 256) + minor) * 256 + letterNumber;
    }
    if (text && textLength > 0) {
        // "%d.%d" or "%d.%d%c", cut to the buffer (by hand: see sys::HexCode
        // on the printf family)
        std::string s = std::to_string(int(major)) + "." + std::to_string(int(minor));
        // A blank letter means none and adds nothing to the text.
        if (letter != ' ')
            s += letter;
        // One byte is kept for the terminator: "8.1a" in a 4-byte buffer becomes "8.1", and a
        // 1-byte buffer gets an empty string.
        size_t n = std::min(s.size(), size_t(textLength - 1));
        std::memcpy(text, s.data(), n);
        text[n] = '\0';
    }
}

// The outputs are cleared first, so on failure callers see 0 and an empty text.
HRESULT GetDirectXVersion(DWORD* packed, char* text, int textLength) {
    if (packed)
        *packed = 0;
    if (text && textLength > 0)
        text[0] = '\0';

    DWORD major = 0, minor = 0;
    char letter = ' ';
    if (FAILED(QueryDirectXByDiagnostics(&major, &minor, &letter)) &&
        FAILED(QueryDirectXByFileVersions(&major, &minor, &letter)))
        return E_FAIL;

    FormatDirectXVersion(major, minor, letter, packed, text, textLength);
    return 0;
}

} // namespace inspection
