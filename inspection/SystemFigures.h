// The machine figures the requirements check and the DirectX file rules
// read: the current display mode, the version data the system reports, the
// commit limit and the system directory. Everything is read afresh through
// SystemFigures on every use; it points at the real source (Windows itself)
// unless a test points it at figures of its own.
#pragma once
#include <windows.h>
#include <cstdint>

namespace inspection {

struct TDisplayMode {
    DWORD Width = 0;          // pixels across
    DWORD Height = 0;         // pixels down
    DWORD BitsPerPixel = 0;
};

struct TOsVersion {
    DWORD Platform = 0;       // VER_PLATFORM_*
    DWORD Major = 0;
    DWORD Minor = 0;
    BYTE ProductType = 0;     // VER_NT_WORKSTATION, VER_NT_SERVER ...
};

struct ISystemFigures {
    virtual ~ISystemFigures() = default;
    // The current settings of the display the program runs on
    // (EnumDisplaySettings, ENUM_CURRENT_SETTINGS); zeros when unknown.
    virtual TDisplayMode DisplayMode() = 0;
    // The version data reported to the program (GetVersionEx with
    // OSVERSIONINFOEX); zeros when unknown.
    virtual TOsVersion OsVersion() = 0;
    // The commit limit in bytes from the 32-bit memory status
    // (GlobalMemoryStatus, dwTotalPageFile).
    virtual uint32_t CommitLimit() = 0;
    // GetSystemDirectoryA: the length copied, or 0 on failure.
    virtual UINT SystemDirectory(char* buffer, UINT size) = 0;
};

// The figures as Windows reports them.
ISystemFigures& RealSystemFigures();

// Where the program reads its figures; never null.
extern ISystemFigures* SystemFigures;

} // namespace inspection
