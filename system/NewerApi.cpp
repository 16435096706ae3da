/*
 * Finds, on first use, the file and lock functions of kernel32 that XP lacks and the native ntdll
 * ones, and gives each file operation two routes: the newer Win32 function when it resolved,
 * otherwise a native call or an older function. Api() chooses the table. Normally it is the real
 * one. After UseXpFallbacksForTesting(true) it is a copy with the newer entries cleared, so the
 * fallbacks also run on a newer system. Each public function reads Api() once and branches on
 * which pointers are non-null; failures are reported through GetLastError, and native statuses are
 * converted to Win32 errors.
 */
#include "system/NewerApi.h"

#include <vector>

namespace sys {

namespace {

// The few native types the fallbacks use (ntdll's own layout; the Win32
// structures of the newer functions have the same).
typedef LONG NtStatus;
// Length and MaximumLength count bytes, not characters, and Buffer need not be zero-terminated;
// readers divide by sizeof(wchar_t).
struct TNtText {
    USHORT Length;          // bytes
    USHORT MaximumLength;   // bytes
    wchar_t* Buffer;
};
// Filled in by NtSetInformationFile; only the returned status is looked at, so this block is
// discarded after the call.
struct TIoStatus {
    union {
        NtStatus Status;
        void* Pointer;
    };
    ULONG_PTR Information;
};
struct TBasicInformation {   // FILE_BASIC_INFORMATION / FILE_BASIC_INFO
    LARGE_INTEGER CreationTime, LastAccessTime, LastWriteTime, ChangeTime;   // 0: unchanged
    DWORD FileAttributes;
};
struct TDispositionInformation {   // FILE_DISPOSITION_INFORMATION / FILE_DISPOSITION_INFO
    BOOLEAN DeleteFile;
};
struct TAttributeTagInformation {   // FILE_ATTRIBUTE_TAG_INFO
    DWORD FileAttributes;
    DWORD ReparseTag;
};

// classes of the Win32 functions (FILE_INFO_BY_HANDLE_CLASS) ...
const int kFileBasicInfo = 0;
const int kFileDispositionInfo = 4;
const int kFileAttributeTagInfo = 9;
// ... and of the native ones (FILE_INFORMATION_CLASS, OBJECT_INFORMATION_CLASS)
const int kFileBasicInformation = 4;
const int kFileDispositionInformation = 13;
const int kObjectNameInformation = 1;
const NtStatus kInfoLengthMismatch = (NtStatus)0xC0000004;
const NtStatus kBufferOverflow = (NtStatus)0x80000005;
const NtStatus kBufferTooSmall = (NtStatus)0xC0000023;

// Each pointer stays null when its module or export is missing, so every caller tests a pointer
// before calling it.
struct TResolved {
    // Vista and later
    BOOL(WINAPI* GetFileInformationByHandleEx)(HANDLE, int, void*, DWORD) = nullptr;
    BOOL(WINAPI* SetFileInformationByHandle)(HANDLE, int, void*, DWORD) = nullptr;
    DWORD(WINAPI* GetFinalPathNameByHandleW)(HANDLE, wchar_t*, DWORD, DWORD) = nullptr;
    int(WINAPI* CompareStringOrdinal)(const wchar_t*, int, const wchar_t*, int, BOOL) = nullptr;
    TSlimLockApi slim;
    // ntdll, on every NT
    NtStatus(NTAPI* NtSetInformationFile)(HANDLE, TIoStatus*, void*, ULONG, int) = nullptr;
    NtStatus(NTAPI* NtQueryObject)(HANDLE, int, void*, ULONG, ULONG*) = nullptr;
    BOOLEAN(NTAPI* RtlEqualUnicodeString)(const TNtText*, const TNtText*, BOOLEAN) = nullptr;
    ULONG(NTAPI* RtlNtStatusToDosError)(NtStatus) = nullptr;
};

// A null module gives a null slot; the cast goes through void* to turn GetProcAddress's result
// into the slot's function type.
template <class F>
void Find(HMODULE module, const char* name, F& slot) {
    slot = module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                  : nullptr;
}

// GetModuleHandleA looks only at modules already in the process and takes no reference, so nothing
// is loaded or freed here.
TResolved ResolveAll() {
    TResolved r;
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    Find(kernel, "GetFileInformationByHandleEx", r.GetFileInformationByHandleEx);
    Find(kernel, "SetFileInformationByHandle", r.SetFileInformationByHandle);
    Find(kernel, "GetFinalPathNameByHandleW", r.GetFinalPathNameByHandleW);
    Find(kernel, "CompareStringOrdinal", r.CompareStringOrdinal);
    Find(kernel, "AcquireSRWLockExclusive", r.slim.Acquire);
    Find(kernel, "ReleaseSRWLockExclusive", r.slim.Release);
    Find(kernel, "WakeAllConditionVariable", r.slim.WakeAll);
    Find(kernel, "SleepConditionVariableSRW", r.slim.Sleep);
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    Find(ntdll, "NtSetInformationFile", r.NtSetInformationFile);
    Find(ntdll, "NtQueryObject", r.NtQueryObject);
    Find(ntdll, "RtlEqualUnicodeString", r.RtlEqualUnicodeString);
    Find(ntdll, "RtlNtStatusToDosError", r.RtlNtStatusToDosError);
    return r;
}

// The real table, and the one tests switch to: only what XP has.
const TResolved& Real() {
    static const TResolved resolved = ResolveAll();
    return resolved;
}
// Keeps the ntdll entries, so the native fallbacks stay available while the Vista entries and the
// slim lock functions are cleared.
const TResolved& XpOnly() {
    static const TResolved xp = [] {
        TResolved r = Real();
        r.GetFileInformationByHandleEx = nullptr;
        r.SetFileInformationByHandle = nullptr;
        r.GetFinalPathNameByHandleW = nullptr;
        r.CompareStringOrdinal = nullptr;
        r.slim = TSlimLockApi();
        return r;
    }();
    return xp;
}
// Read again on each Api() call, so switching it affects the next call of any function below.
volatile bool g_xpFallbacks = false;

const TResolved& Api() {
    return g_xpFallbacks ? XpOnly() : Real();
}

// Non-negative statuses (success and informational) count as success. A negative one becomes its
// Win32 error, or ERROR_GEN_FAILURE when the converter did not resolve.
bool NtResult(NtStatus status) {
    if (status >= 0)
        return true;
    const TResolved& api = Api();
    SetLastError(api.RtlNtStatusToDosError ? api.RtlNtStatusToDosError(status)
                                           : ERROR_GEN_FAILURE);
    return false;
}

// Fails with ERROR_PROC_NOT_FOUND when ntdll's export is missing.
bool SetNative(HANDLE h, int nativeClass, void* info, ULONG size) {
    const TResolved& api = Api();
    if (!api.NtSetInformationFile) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return false;
    }
    TIoStatus io = {};
    return NtResult(api.NtSetInformationFile(h, &io, info, size, nativeClass));
}

bool StartsWith(const std::wstring& s, const wchar_t* prefix) {
    return s.compare(0, wcslen(prefix), prefix) == 0;
}

// "\\?\C:\x" -> "C:\x", "\\?\UNC\server\x" -> "\\server\x" (the same for the
// native "\??\" form)
std::wstring WithoutLongPrefix(std::wstring p) {
    // The UNC prefix is 8 characters: "\\?\UNC\server\x" keeps "server\x" and gets two backslashes
    // back in front of it.
    if (StartsWith(p, L"\\\\?\\UNC\\") || StartsWith(p, L"\\??\\UNC\\"))
        return L"\\\\" + p.substr(8);
    if (StartsWith(p, L"\\\\?\\") || StartsWith(p, L"\\??\\"))
        p.erase(0, 4);
    return p;
}

// A native device path ("\Device\HarddiskVolume1\dir") to a drive letter
// path ("C:\dir"), through the devices the drive letters stand for.
std::wstring DriveLetterPath(const std::wstring& device) {
    if (StartsWith(device, L"\\??\\"))
        return WithoutLongPrefix(device);
    wchar_t drive[3] = L"A:";
    std::vector<wchar_t> target(1024);
    // The first letter whose device matches wins. A match must end at a path boundary:
    // "\Device\HarddiskVolume1" matches "\Device\HarddiskVolume1\dir" (giving "C:\dir") but not
    // "\Device\HarddiskVolume10\dir", where the next character is '0'.
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        drive[0] = letter;
        DWORD n = QueryDosDeviceW(drive, target.data(), (DWORD)target.size());
        if (n == 0)
            continue;
        // QueryDosDeviceW fills in a list of zero-terminated names, and only the first one is
        // compared.
        std::wstring name(target.data());   // the first of its names
        if (name.empty() || device.compare(0, name.size(), name) != 0)
            continue;
        // The device itself names the root, so the result is "C:\".
        if (device.size() == name.size())
            return std::wstring(drive) + L"\\";
        if (device[name.size()] == L'\\')
            return drive + device.substr(name.size());
    }
    // a network path: "\Device\Mup\server\share\..." or the redirector's
    // "\Device\LanmanRedirector\[;X:0000...\]server\share\..."
    for (const wchar_t* redirector : {L"\\Device\\Mup\\", L"\\Device\\LanmanRedirector\\"}) {
        if (!StartsWith(device, redirector))
            continue;
        std::wstring rest = device.substr(wcslen(redirector));
        // Drops the redirector's ";X:0000..." part up to its backslash:
        // "\Device\LanmanRedirector\;X:0000\server\share" gives "server\share" and then
        // "\\server\share".
        if (!rest.empty() && rest[0] == L';') {
            size_t slash = rest.find(L'\\');
            rest = slash == std::wstring::npos ? std::wstring() : rest.substr(slash + 1);
        }
        return rest.empty() ? std::wstring() : L"\\\\" + rest;
    }
    // Neither a drive letter nor a redirector matched, so the result is empty, which callers treat
    // as unknown.
    return {};
}

std::wstring FinalPathFromObjectName(HANDLE h) {
    const TResolved& api = Api();
    if (!api.NtQueryObject)
        return {};
    // Starts with room for a MAX_PATH name after the text header that NtQueryObject writes first.
    std::vector<BYTE> buf(sizeof(TNtText) + (MAX_PATH + 1) * sizeof(wchar_t));
    for (int tries = 0; tries < 3; ++tries) {
        ULONG needed = 0;
        NtStatus s = api.NtQueryObject(h, kObjectNameInformation, buf.data(), (ULONG)buf.size(),
                                       &needed);
        // Grows the buffer to the size asked for and tries again, at most three calls in all. It
        // gives up when that size is no larger than the buffer (no progress) or above 0x20000
        // bytes.
        if (s == kInfoLengthMismatch || s == kBufferOverflow || s == kBufferTooSmall) {
            if (needed <= buf.size() || needed > 0x20000)
                return {};
            buf.resize(needed);
            continue;
        }
        if (s < 0)
            return {};
        const TNtText* name = reinterpret_cast<const TNtText*>(buf.data());
        if (!name->Buffer || name->Length == 0)
            return {};
        return DriveLetterPath(std::wstring(name->Buffer, name->Length / sizeof(wchar_t)));
    }
    return {};
}

bool EqualByNtdll(const TResolved& api, const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size())
        return false;
    // 16376 characters, or 32752 bytes, fit the byte count of a USHORT. Equal sizes are checked
    // first, so both texts split into the same pieces.
    const size_t chunk = 0x7FF0 / sizeof(wchar_t);   // a native text holds at most 64 KB
    for (size_t at = 0; at < a.size(); at += chunk) {
        size_t n = a.size() - at < chunk ? a.size() - at : chunk;
        TNtText ta = {USHORT(n * sizeof(wchar_t)), USHORT(n * sizeof(wchar_t)),
                      const_cast<wchar_t*>(a.data() + at)};
        TNtText tb = {USHORT(n * sizeof(wchar_t)), USHORT(n * sizeof(wchar_t)),
                      const_cast<wchar_t*>(b.data() + at)};
        if (!api.RtlEqualUnicodeString(&ta, &tb, TRUE))
            return false;
    }
    return true;
}

// the last resort: the user interface's upper case, character by character
bool EqualByUpperCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size())
        return false;
    std::wstring ua = a, ub = b;
    if (!ua.empty()) {
        CharUpperBuffW(&ua[0], (DWORD)ua.size());
        CharUpperBuffW(&ub[0], (DWORD)ub.size());
    }
    return ua == ub;
}

} // namespace

// True only when the four newer file functions and the slim lock's acquire function all resolved.
bool HasNewerApi() {
    const TResolved& api = Api();
    return api.GetFileInformationByHandleEx && api.SetFileInformationByHandle &&
           api.GetFinalPathNameByHandleW && api.CompareStringOrdinal && api.slim.Acquire;
}

void UseXpFallbacksForTesting(bool on) {
    g_xpFallbacks = on;
}

// Prefers the attribute-tag class; otherwise reads the attributes through
// GetFileInformationByHandle. On failure attributes is left as it was.
bool HandleAttributes(HANDLE h, DWORD& attributes) {
    const TResolved& api = Api();
    if (api.GetFileInformationByHandleEx) {
        TAttributeTagInformation tag = {};
        if (!api.GetFileInformationByHandleEx(h, kFileAttributeTagInfo, &tag, sizeof tag))
            return false;
        attributes = tag.FileAttributes;
        return true;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(h, &info))
        return false;
    attributes = info.dwFileAttributes;
    return true;
}

// The attributes are replaced as a whole, so the caller passes the complete set it wants, not just
// the bits to clear.
bool SetHandleAttributes(HANDLE h, DWORD attributes) {
    TBasicInformation basic = {};   // zero times: left unchanged
    basic.FileAttributes = attributes;
    const TResolved& api = Api();
    if (api.SetFileInformationByHandle)
        return api.SetFileInformationByHandle(h, kFileBasicInfo, &basic, sizeof basic) != 0;
    return SetNative(h, kFileBasicInformation, &basic, sizeof basic);
}

// The file goes when its last handle is closed; until then the name stays.
bool MarkHandleForDeletion(HANDLE h) {
    TDispositionInformation disposition = {TRUE};
    const TResolved& api = Api();
    if (api.SetFileInformationByHandle)
        return api.SetFileInformationByHandle(h, kFileDispositionInfo, &disposition,
                                              sizeof disposition) != 0;
    return SetNative(h, kFileDispositionInformation, &disposition, sizeof disposition);
}

std::wstring FinalPathOfHandle(HANDLE h) {
    const TResolved& api = Api();
    if (!api.GetFinalPathNameByHandleW)
        return FinalPathFromObjectName(h);
    const DWORD kNormalized = 0;   // FILE_NAME_NORMALIZED, VOLUME_NAME_DOS
    std::vector<wchar_t> buf(MAX_PATH + 8);
    DWORD n = api.GetFinalPathNameByHandleW(h, buf.data(), (DWORD)buf.size(), kNormalized);
    // When the buffer is too small, the return value is the size needed including the terminator,
    // so one retry follows. A path that grew again meanwhile gives the empty text.
    if (n >= buf.size()) {
        buf.resize(n + 1);
        n = api.GetFinalPathNameByHandleW(h, buf.data(), (DWORD)buf.size(), kNormalized);
    }
    if (n == 0 || n >= buf.size())
        return {};
    return WithoutLongPrefix(std::wstring(buf.data(), n));
}

bool EqualIgnoringCase(const std::wstring& a, const std::wstring& b) {
    const TResolved& api = Api();
    // CompareStringOrdinal takes int lengths, so texts beyond that range go to the fallbacks
    // instead.
    if (api.CompareStringOrdinal && a.size() < 0x7FFFFFFF && b.size() < 0x7FFFFFFF)
        return api.CompareStringOrdinal(a.c_str(), (int)a.size(), b.c_str(), (int)b.size(),
                                        TRUE) == CSTR_EQUAL;
    if (api.RtlEqualUnicodeString)
        return EqualByNtdll(api, a, b);
    return EqualByUpperCase(a, b);
}

// Gives all four functions or null, never a partial set, so callers can pick another lock when it
// is null.
const TSlimLockApi* SlimLocks() {
    const TSlimLockApi& slim = Api().slim;
    return slim.Acquire && slim.Release && slim.WakeAll && slim.Sleep ? &slim : nullptr;
}

} // namespace sys
