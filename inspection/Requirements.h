// The requirements check: the eight rows of the system page's list Sys, each
// with its measured value and its verdict, worked out without a window.
#pragma once
#include <string>
#include <vector>

#include "inspection/Errors.h"
#include "inspection/SystemFigures.h"

class THelp;

namespace inspection {

// The Windows class shown in the "Windows system" row: "2000", "XP",
// "Vista", "Win7" or "other" (the only failing class).
std::string WindowsClass(const TOsVersion& version);

// One row of Sys. The rows come in the list's order: screen width, screen
// height, screen colors, Windows system, Memory, directX version, IE version,
// Codecs pack.
struct TRequirementRow {
    bool hasValue = true;      // the codec row keeps its stored value text
    std::string value;         // the Value column
    bool failed = false;
    const char* failText = ""; // the Status column of a failed row ("OK" else)
};

// Measures all eight rows from figures and the probes of help.
std::vector<TRequirementRow> MeasureRequirements(ISystemFigures& figures, ::THelp& help);

// Row 8, the codec pack, decides whether the download is offered; the first
// seven decide the warning page.
const size_t kCodecRow = 7;

} // namespace inspection
