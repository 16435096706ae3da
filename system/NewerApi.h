// Functions that Windows XP lacks, in one place.
//
// setup.exe and UnzDll.dll must start on Windows XP SP3 (the requirements
// page rates "XP" and "2000" as passing), so they import nothing newer than
// XP: the project compiles against the XP headers (_WIN32_WINNT=0x0501), and
// tests/system/imports_xp.sh fails on an import that XP's system libraries
// do not export. Everything newer is looked up here, once, at run time, and
// each function below has a fallback built from what XP offers:
//
//   newer function                        fallback on XP
//   GetFileInformationByHandleEx          GetFileInformationByHandle
//     (attributes of a handle)              (the same attributes, reparse
//                                            point flag included)
//   SetFileInformationByHandle            NtSetInformationFile (ntdll), the
//     (attributes, delete on close)         call the newer one is built on
//   GetFinalPathNameByHandleW             NtQueryObject (ntdll) gives the
//                                          handle's device path; the drive
//                                          letters' devices (QueryDosDevice)
//                                          turn it into "C:\..."
//   CompareStringOrdinal (ignore case)    RtlEqualUnicodeString (ntdll), the
//                                          same upper-case table
//   slim lock and condition variable      critical section and event
//     (system/Sync.h)
//
// Code of other folders that needs one of these calls the functions here,
// never the newer function directly (the build would fail on it anyway).
#pragma once
#include <windows.h>

#include <string>

namespace sys {

// Whether this system has the newer functions (Vista and later), and tests'
// switch to run the XP fallbacks on a newer system. The switch must be set
// before any lock of system/Sync.h is made and never while one lives.
bool HasNewerApi();
void UseXpFallbacksForTesting(bool on);

// The attributes of what h opened (FILE_ATTRIBUTE_REPARSE_POINT set when it
// is a link opened as itself). false with GetLastError when it fails.
bool HandleAttributes(HANDLE h, DWORD& attributes);
// Sets the attributes of what h opened; its times stay as they are. h needs
// FILE_WRITE_ATTRIBUTES.
bool SetHandleAttributes(HANDLE h, DWORD attributes);
// Marks what h opened for deletion when its last handle closes (h needs
// DELETE). A folder that is not empty is refused.
bool MarkHandleForDeletion(HANDLE h);

// The path h really leads to as "C:\dir\name" or "\\server\share\name" (no
// "\\?\" prefix); empty when the system cannot tell.
std::wstring FinalPathOfHandle(HANDLE h);

// a and b are equal texts when letter case does not count (the file
// system's ordinal rule, not the user's language).
bool EqualIgnoringCase(const std::wstring& a, const std::wstring& b);

// The slim lock and condition variable functions, or null on XP; used by
// system/Sync.h only.
struct TSlimLockApi {
    void(WINAPI* Acquire)(void* lock) = nullptr;
    void(WINAPI* Release)(void* lock) = nullptr;
    void(WINAPI* WakeAll)(void* cond) = nullptr;
    BOOL(WINAPI* Sleep)(void* cond, void* lock, DWORD ms, ULONG flags) = nullptr;
};
const TSlimLockApi* SlimLocks();

} // namespace sys
