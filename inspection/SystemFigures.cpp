/*
 * Supplies the Windows-backed ISystemFigures as one function-local static TWindowsFigures, reached
 * through RealSystemFigures, and SystemFigures is initialised to point at it. Each method asks
 * Windows afresh and keeps the default zero fields when the call fails.
 */
#include "inspection/SystemFigures.h"

namespace inspection {

namespace {

class TWindowsFigures : public ISystemFigures {
public:
    TDisplayMode DisplayMode() override {
        TDisplayMode mode;
        DEVMODEA dm{};
        // The size must be set before the call, and a failing call leaves the zero mode.
        dm.dmSize = sizeof dm;
        if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &dm)) {
            mode.Width = dm.dmPelsWidth;
            mode.Height = dm.dmPelsHeight;
            mode.BitsPerPixel = dm.dmBitsPerPel;
        }
        return mode;
    }

    TOsVersion OsVersion() override {
        TOsVersion v;
        OSVERSIONINFOEXA info{};
        // The extended structure goes in through the base pointer, and this size tells
        // GetVersionExA to fill the product type too.
        info.dwOSVersionInfoSize = sizeof info;
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
        BOOL ok = GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info));
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
        if (ok) {
            v.Platform = info.dwPlatformId;
            v.Major = info.dwMajorVersion;
            v.Minor = info.dwMinorVersion;
            v.ProductType = info.wProductType;
        }
        return v;
    }

    uint32_t CommitLimit() override {
        MEMORYSTATUS status{};
        status.dwLength = sizeof status;
        GlobalMemoryStatus(&status);
        // dwTotalPageFile is a SIZE_T, cut to its low 32 bits here.
        return static_cast<uint32_t>(status.dwTotalPageFile);
    }

    UINT SystemDirectory(char* buffer, UINT size) override {
        return GetSystemDirectoryA(buffer, size);
    }
};

} // namespace

ISystemFigures& RealSystemFigures() {
    static TWindowsFigures figures;
    return figures;
}

ISystemFigures* SystemFigures = &RealSystemFigures();

} // namespace inspection
