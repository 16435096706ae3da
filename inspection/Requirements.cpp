// The requirements check: the eight rows of the system page, each measured
// and judged against its bound.
#include "inspection/Requirements.h"

#include "inspection/THelp.h"

namespace inspection {

std::vector<TRequirementRow> MeasureRequirements(ISystemFigures& figures, ::THelp& help) {
    std::vector<TRequirementRow> rows;
    auto add = [&rows](std::string value, bool failed, const char* failText) {
        TRequirementRow r;
        r.value = std::move(value);
        r.failed = failed;
        r.failText = failText;
        rows.push_back(r);
    };

    // the current display mode; a figure equal to its bound passes
    TDisplayMode mode = figures.DisplayMode();
    add(std::to_string(mode.Width), mode.Width < 1024, "MINIMUM 1024");
    add(std::to_string(mode.Height), mode.Height < 768, "MINIMUM 768");
    add(std::to_string(mode.BitsPerPixel) + "bpp", mode.BitsPerPixel < 32, "MINIMUM 32bit");

    std::string windows = WindowsClass(figures.OsVersion());
    add(windows, windows == "other", "neek 7/Vista/XP/2k");

    // the commit limit in whole megabytes; 1023 passes
    uint32_t megabytes = figures.CommitLimit() / 1048576u;
    add(std::to_string(megabytes), megabytes < 1023, "MINIMUM 1024MB");

    int32_t major = 0;
    std::string text;
    help.DirectXText(major, text);
    add(text, major < 9, "MINIMUM 9.0");

    major = 0;
    text.clear();
    help.IEVersion(major, text);
    add(text, major < 6, "MINIMUM 6.0");

    // the codec pack; its Value column keeps "K-Lite Codec Pack"
    add("", help.KLiteInstalled() == 0, "not installed");
    rows.back().hasValue = false;
    return rows;
}

} // namespace inspection
