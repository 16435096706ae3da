// DirectX version detection: the diagnostics provider first, then the
// versions of the DirectX system files.
//
// A DirectX version is a triple major, minor, letter (a blank or a lower-case
// letter). Packed into 32 bits it reads ((major * 256) + minor) * 256 + n,
// where n is 1 for a, 2 for b ... 26 for z and 0 for anything else; 0 means
// nothing was found.
//
// A file version is 64 bits: the fixed version information's most
// significant double word high, the least significant one low (a.b.c.d).
#pragma once
#include <windows.h>
#include <cstdint>

#include "inspection/Errors.h"

struct IDxDiagProvider;

namespace inspection {

// Fills packed (when given) and text (when given and textLength > 0, at most
// textLength - 1 characters, always terminated, e.g. "9.0c"). Returns 0, or
// E_FAIL when both methods fail (outputs then hold 0 and the empty text).
HRESULT GetDirectXVersion(DWORD* packed, char* text, int textLength);

// Asks the DirectX diagnostics provider (COM initialised and balanced here).
// Returns 0 when major, minor and letter were all read; otherwise E_FAIL and
// the outputs are left alone.
HRESULT QueryDirectXByDiagnostics(DWORD* major, DWORD* minor, char* letter);

// The reading part of QueryDirectXByDiagnostics on a provider that has been
// created already: initialises it, reads the three properties of the
// "DxDiag_SystemInfo" container and releases the containers it obtained
// (the provider stays the caller's).
HRESULT QueryDirectXFromProvider(IDxDiagProvider* provider, DWORD* major, DWORD* minor,
                                 char* letter);

// Applies the file rules to the files of the system directory; the last
// matching rule decides, no match gives 0.0 with a blank letter. Returns 0.
HRESULT QueryDirectXByFileVersions(DWORD* major, DWORD* minor, char* letter);

// The file version of path: 0, E_INVALIDARG (missing argument), E_OUTOFMEMORY
// or E_FAIL (no readable version).
HRESULT ReadFileVersion(const char* path, ULONGLONG* version);

ULONGLONG MakeVersion64(WORD a, WORD b, WORD c, WORD d);

// 1 when first > second, -1 when smaller, 0 when equal (unsigned).
int CompareVersion64(ULONGLONG first, ULONGLONG second);

// Steps 4 to 6 of GetDirectXVersion: lower-cases the letter and writes the
// packed value and the text of a found version.
void FormatDirectXVersion(DWORD major, DWORD minor, char letter, DWORD* packed, char* text,
                          int textLength);

} // namespace inspection
